// The automatic reply: the send button counts down and, unless the user types first,
// sends what the reply box holds, or the configured message when it is empty.
const AutoSubmit = (() => {
  const TICK_MS = 1000;
  const SEND_LABEL = '➤';
  let timer = null;
  let remaining = 0;

  function showRemaining() {
    const button = Dom.byId('submitBtn');
    if (button) button.textContent = `${remaining}s`;
  }

  function stop() {
    clearInterval(timer);
    timer = null;
    const button = Dom.byId('submitBtn');
    if (button) button.textContent = SEND_LABEL;
  }

  function fire() {
    stop();
    const input = Dom.byId('feedback');
    if (input && !input.value.trim()) input.value = State.get('currentSettings').auto_submit_message || ServerDefaults.auto_submit_message;
    Composer.submit();
  }

  function start() {
    const settings = State.get('currentSettings');
    if (settings.auto_submit_enabled !== true) return;
    stop();
    remaining = settings.auto_submit_delay || ServerDefaults.auto_submit_delay;
    showRemaining();
    timer = setInterval(() => {
      remaining -= 1;
      showRemaining();
      if (remaining <= 0) fire();
    }, TICK_MS);
  }

  function install() {
    Dom.on('feedback', 'input', () => { if (timer) stop(); });
  }

  return { start, stop, install };
})();
