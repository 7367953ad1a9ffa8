// Notification sounds made with Web Audio: each preset is a few voices, each voice one
// oscillator through its own gain node, starting at its peak and fading out exponentially.
const Sounds = (() => {
  const SILENT_GAIN = 0.001;
  const BUBBLE_SWEEP = [[0, 200], [0.1, 800], [0.25, 300]];

  const voice = (start, end, type, frequency, peak, sweep) => ({ start, end, type, frequency, peak, sweep });
  const BELL_BASE = 440;

  // Peak gains are at full volume; the volume factor scales them.
  const PRESETS = {
    ding: [voice(0, 0.4, 'sine', 880, 0.8), voice(0.35, 0.9, 'sine', 660, 0.7)],
    chime: [voice(0, 0.6, 'sine', 523, 0.6), voice(0.25, 0.85, 'sine', 659, 0.6), voice(0.5, 1.1, 'sine', 784, 0.6)],
    bell: [1, 2, 3].map((harmonic) => voice(0, 1.5, 'sine', BELL_BASE * harmonic, 0.5 / harmonic)),
    bubble: [0, 0.3].map((start) => voice(start, start + 0.35, 'sine', BUBBLE_SWEEP[0][1], 0.8, BUBBLE_SWEEP)),
    success: [392, 494, 587, 784].map((frequency, i) => voice(i * 0.2, i * 0.2 + 0.5, 'triangle', frequency, 0.6)),
    alert: [0, 0.25, 0.5].map((start) => voice(start, start + 0.15, 'square', 1000, 0.7)),
  };

  function volumeFactor() {
    const volume = State.get('currentSettings').audio_notification_volume;
    return (volume ?? ServerDefaults.audio_notification_volume) / 100;
  }

  function playVoice(context, now, tone, factor) {
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = tone.type;
    if (tone.sweep) {
      const [[, first], ...rest] = tone.sweep;
      oscillator.frequency.setValueAtTime(first, now + tone.start);
      rest.forEach(([at, frequency]) => oscillator.frequency.exponentialRampToValueAtTime(frequency, now + tone.start + at));
    } else {
      oscillator.frequency.setValueAtTime(tone.frequency, now + tone.start);
    }
    gain.gain.setValueAtTime(tone.peak * factor, now + tone.start);
    gain.gain.exponentialRampToValueAtTime(SILENT_GAIN, now + tone.end);
    oscillator.connect(gain);
    gain.connect(context.destination);
    oscillator.start(now + tone.start);
    oscillator.stop(now + tone.end);
    return oscillator;
  }

  // A context per sound, closed once its last voice has ended.
  function play(name) {
    try {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      const context = new AudioContextClass();
      const voices = PRESETS[name] || PRESETS[ServerDefaults.audio_notification_sound];
      const factor = volumeFactor();
      // One moment for all voices: the context's clock runs on while they are built.
      const now = context.currentTime;
      const oscillators = voices.map((tone) => playVoice(context, now, tone, factor));
      const last = oscillators[voices.reduce((latest, tone, i) => (tone.end > voices[latest].end ? i : latest), 0)];
      last.onended = () => context.close().catch(() => {});
    } catch (error) {
      console.error('Audio notification failed:', error);
    }
  }

  function playNotificationSound() {
    const settings = State.get('currentSettings');
    if (settings.audio_notification_enabled === false) return;
    play(settings.audio_notification_sound || ServerDefaults.audio_notification_sound);
  }

  function previewNotificationSound() {
    play(Dom.byId('setting-audio_notification_sound')?.value || ServerDefaults.audio_notification_sound);
  }

  return { playNotificationSound, previewNotificationSound };
})();
