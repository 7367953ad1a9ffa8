// What a new report sets off: the sound (checked through the Web Audio graph the page
// builds), the automatic reply's countdown on the send button, the wait limit's countdown,
// and a system notification while the page is out of sight. The page's clock is driven
// by the test.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { postJson, startClient, submit, waitUntilWaiting, getJson } from '../support/zelk.mjs';
import { launchBrowser, openZelkPage } from '../support/browser.mjs';
import { openConversation, report } from './fixture.mjs';

let session;
let browser;
let port;

before(async () => {
  session = await startClient();
  port = await openConversation(session);
  browser = await launchBrowser();
  await browser.context.clock.install();
});

after(async () => {
  await browser?.close();
  await session?.close();
});

// Runs in the page before its script: a recording Notification, a visibility the test
// sets, and a record of every oscillator with its frequency and gain schedules.
function installProbes(initialPermission) {
  window.shownNotifications = [];
  window.permissionRequests = 0;
  window.pageHidden = false;
  class RecordingNotification {
    constructor(title, options) {
      Object.assign(this, { title, options, closed: false });
      window.shownNotifications.push(this);
    }
    close() { this.closed = true; }
    static requestPermission() {
      window.permissionRequests += 1;
      RecordingNotification.permission = 'granted';
      return Promise.resolve('granted');
    }
  }
  RecordingNotification.permission = initialPermission;
  window.Notification = RecordingNotification;
  Object.defineProperty(Document.prototype, 'visibilityState', { get: () => (window.pageHidden ? 'hidden' : 'visible'), configurable: true });
  Object.defineProperty(Document.prototype, 'hidden', { get: () => window.pageHidden, configurable: true });

  window.voices = [];
  const round = (value) => Math.round(value * 10000) / 10000;
  // Times are kept as the page gives them; takeVoices counts them from each sound's start.
  const recordParam = (param, events) => {
    for (const [method, name] of [['setValueAtTime', 'set'], ['exponentialRampToValueAtTime', 'exp']]) {
      const original = param[method].bind(param);
      param[method] = (value, time) => {
        events.push([name, round(value), time]);
        return original(value, time);
      };
    }
  };
  const { createOscillator, createGain } = AudioContext.prototype;
  AudioContext.prototype.createGain = function () {
    const node = createGain.call(this);
    node.recorded = [];
    recordParam(node.gain, node.recorded);
    return node;
  };
  AudioContext.prototype.createOscillator = function () {
    const node = createOscillator.call(this);
    const voice = { frequency: [], context: this };
    recordParam(node.frequency, voice.frequency);
    const { connect, start, stop } = node;
    node.connect = function (target, ...rest) {
      if (target.recorded) voice.gain = target.recorded;
      return connect.call(this, target, ...rest);
    };
    node.start = function (time) {
      Object.assign(voice, { type: node.type, start: time });
      window.voices.push(voice);
      return start.call(this, time);
    };
    node.stop = function (time) {
      voice.stop = time;
      return stop.call(this, time);
    };
    return node;
  };
}

async function openProbedPage(initialPermission = 'granted') {
  const page = await openZelkPage(browser, port, { init: installProbes, initArg: initialPermission });
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  return page;
}

// The page's clock runs ahead of the test's once a test has moved it on.
async function pauseClock(page) {
  await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 1000);
}

async function settings(values) {
  for (const [key, value] of Object.entries(values)) await postJson(port, '/api/settings', { [key]: value });
}

// A report the page receives over the push channel; answered() resolves with the user's
// part of the reply the agent gets.
async function deliverReport(page, summary) {
  const call = (await report(session, { summary }, port)).answered;
  await page.waitForFunction((text) => document.getElementById('combinedSummaryContent').textContent.includes(text), summary.slice(0, 20));
  return { answered: async () => (await call).content[0].text.split('=== 用户反馈 ===\n')[1].split('\n\n')[0] };
}

// One voice per row: start, end, waveform, frequency schedule, peak gain at full volume.
const tone = (start, end, type, frequency, peak) => ({
  type, start, stop: end, frequency: [['set', frequency, start]], gain: [['set', peak, start], ['exp', 0.001, end]],
});
const bubble = (start) => ({
  type: 'sine', start, stop: start + 0.35,
  frequency: [['set', 200, start], ['exp', 800, start + 0.1], ['exp', 300, start + 0.25]],
  gain: [['set', 0.8, start], ['exp', 0.001, start + 0.35]],
});
const PRESETS = {
  ding: [tone(0, 0.4, 'sine', 880, 0.8), tone(0.35, 0.9, 'sine', 660, 0.7)],
  chime: [tone(0, 0.6, 'sine', 523, 0.6), tone(0.25, 0.85, 'sine', 659, 0.6), tone(0.5, 1.1, 'sine', 784, 0.6)],
  bell: [tone(0, 1.5, 'sine', 440, 0.5), tone(0, 1.5, 'sine', 880, 0.25), tone(0, 1.5, 'sine', 1320, 0.1667)],
  bubble: [bubble(0), bubble(0.3)],
  success: [tone(0, 0.5, 'triangle', 392, 0.6), tone(0.2, 0.7, 'triangle', 494, 0.6), tone(0.4, 0.9, 'triangle', 587, 0.6), tone(0.6, 1.1, 'triangle', 784, 0.6)],
  alert: [tone(0, 0.15, 'square', 1000, 0.7), tone(0.25, 0.4, 'square', 1000, 0.7), tone(0.5, 0.65, 'square', 1000, 0.7)],
};
const atVolume = (voices, factor) => voices.map((voice) => ({
  ...voice, gain: [['set', Math.round(voice.gain[0][1] * factor * 10000) / 10000, voice.gain[0][2]], voice.gain[1]],
}));
const roundVoices = (voices) => JSON.parse(JSON.stringify(voices, (key, value) => (typeof value === 'number' ? Math.round(value * 10000) / 10000 : value)));

// The voices recorded since the last call, with times in seconds from their sound's start.
async function takeVoices(page) {
  return page.evaluate(() => {
    const round = (value) => Math.round(value * 10000) / 10000;
    const voices = window.voices.splice(0);
    const origins = new Map();
    voices.forEach((v) => origins.set(v.context, Math.min(origins.get(v.context) ?? Infinity, v.start)));
    return voices.map(({ context, type, start, stop, frequency, gain }) => {
      const at = (time) => round(time - origins.get(context));
      const events = (list) => list.map(([name, value, time]) => [name, value, at(time)]);
      return { type, start: at(start), stop: at(stop), frequency: events(frequency), gain: events(gain) };
    });
  });
}

test('sounds: six presets with their voices, the volume rule, and no sound for a report while sounds are off', async () => {
  await settings({ audio_notification_enabled: false, audio_notification_sound: 'chime', audio_notification_volume: 100 });
  const page = await openProbedPage();
  // The sound would be scheduled in the same message handler that shows the report.
  const quiet = await deliverReport(page, '声音关闭时的报告');
  assert.deepEqual(await takeVoices(page), []);
  await submit(port, { feedback: '收到' });
  await quiet.answered();

  await page.evaluate(() => Views.switchTab('settings'));
  for (const [name, voices] of Object.entries(PRESETS)) {
    await page.$eval('#setting-audio_notification_sound', (select, value) => { select.value = value; }, name);
    await page.click('#soundPreviewBtn');
    assert.deepEqual(await takeVoices(page), roundVoices(voices), name);
  }
  // Volume scales every peak; only a missing volume counts as half.
  for (const [volume, factor] of [[0, 0], [30, 0.3], [undefined, 0.5]]) {
    await page.evaluate((v) => {
      if (v === undefined) delete State.get('currentSettings').audio_notification_volume;
      else State.get('currentSettings').audio_notification_volume = v;
      document.getElementById('setting-audio_notification_sound').value = 'ding';
    }, volume);
    await page.click('#soundPreviewBtn');
    assert.deepEqual(await takeVoices(page), roundVoices(atVolume(PRESETS.ding, factor)), `volume ${volume}`);
  }

  // Sounds on: a report plays the stored preset; an unknown preset name plays ding.
  await settings({ audio_notification_volume: 100 });
  await page.click('.settings-switch:has(#setting-audio_notification_enabled)');
  await page.waitForFunction(() => State.get('currentSettings').audio_notification_enabled === true && State.get('currentSettings').audio_notification_volume === 100);
  const loud = await deliverReport(page, '声音打开时的报告');
  await page.waitForFunction(() => window.voices.length === 3);
  assert.deepEqual(await takeVoices(page), roundVoices(PRESETS.chime));
  await page.evaluate(() => { State.get('currentSettings').audio_notification_sound = 'kazoo'; Sounds.playNotificationSound(); });
  assert.deepEqual(await takeVoices(page), roundVoices(PRESETS.ding));
  await submit(port, { feedback: '收到' });
  await loud.answered();
  await settings({ audio_notification_enabled: false });
  assert.deepEqual(page.pageErrors, []);
  await page.close();
});

test('the automatic reply counts down on the send button, sends after the delay, and typing stops it', async () => {
  await settings({ auto_submit_enabled: true, auto_submit_delay: 3 });
  const page = await openProbedPage();
  await pauseClock(page);
  const button = () => page.textContent('#submitBtn');

  // Empty box: the configured message goes out exactly three seconds after the report.
  const first = await deliverReport(page, '第一份报告');
  assert.equal(await button(), '3s');
  for (const shown of ['2s', '1s']) {
    await page.clock.runFor(1000);
    assert.equal(await button(), shown);
  }
  assert.equal((await getJson(port, '/api/session-status')).waiting, true);
  await page.clock.runFor(1000);
  assert.equal(await first.answered(), '请继续');
  // The agent can have the reply before the page has read the answer to its send.
  await page.waitForFunction(() => document.getElementById('submitBtn').textContent === '➤', null, { polling: 50 });

  // Text already in the box is sent instead.
  await page.evaluate(() => { document.getElementById('feedback').value = '我自己的回复'; });
  const second = await deliverReport(page, '第二份报告');
  await page.clock.runFor(3000);
  assert.equal(await second.answered(), '我自己的回复');

  // A new report restarts the count from the full delay; one typed character stops it.
  const third = await deliverReport(page, '第三份报告');
  await page.clock.runFor(2000);
  assert.equal(await button(), '1s');
  await page.evaluate(() => PushChannel.handleMessage({ type: 'new_session', summary: '第三份报告（再次）' }));
  assert.equal(await button(), '3s');
  await page.focus('#feedback');
  await page.keyboard.type('x');
  assert.equal(await button(), '➤');
  await page.clock.runFor(10_000);
  assert.equal((await getJson(port, '/api/session-status')).waiting, true);
  await page.click('#submitBtn');
  assert.equal(await third.answered(), 'x');

  await settings({ auto_submit_enabled: false });
  await page.clock.resume();
  await page.close();
});

test('the wait limit counts down in the corner, turns red at the end, and any reply hides it', async () => {
  const page = await openProbedPage();
  await pauseClock(page);
  const countdown = () => page.evaluate(() => {
    const element = document.getElementById('sessionCountdown');
    return element && [element.textContent, getComputedStyle(element).display, getComputedStyle(element).color];
  });
  const colours = await page.evaluate(() => ['--subtext', '--red'].map((name) => {
    const probe = document.createElement('span');
    probe.style.color = `var(${name})`;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }));
  const [normal, red] = colours;
  const timeoutInfo = (enabled, seconds) => page.evaluate(([e, s]) => PushChannel.handleMessage({ type: 'timeout_info', session_timeout_enabled: e, timeout_seconds: s }), [enabled, seconds]);

  await timeoutInfo(false, 90);
  await timeoutInfo(true, 0);
  assert.equal(await countdown(), null);
  await timeoutInfo(true, 90);
  const steps = [[0, '⏱️ 超时倒计时: 1:30'], [1000, '⏱️ 超时倒计时: 1:29'], [28_000, '⏱️ 超时倒计时: 1:01'],
    [1000, '⏱️ 超时倒计时: 1:00'], [59_000, '⏱️ 超时倒计时: 0:01']];
  for (const [advance, text] of steps) {
    await page.clock.runFor(advance);
    assert.deepEqual(await countdown(), [text, 'block', normal]);
  }
  // Messages that start nothing leave the running countdown alone.
  await timeoutInfo(false, 30);
  await page.clock.runFor(1000);
  assert.deepEqual(await countdown(), ['⏰ 会话已超时', 'block', red]);
  await page.clock.runFor(5000);
  assert.deepEqual(await countdown(), ['⏰ 会话已超时', 'block', red]);

  // The next countdown starts in the normal colour; the chat send hides it like the classic one.
  await timeoutInfo(true, 600);
  assert.deepEqual(await countdown(), ['⏱️ 超时倒计时: 10:00', 'block', normal]);
  const call = await deliverReport(page, '等待回复');
  await page.evaluate(() => Views.applyChatStyle('chat'));
  await page.fill('#chatFeedback', '聊天里的回复');
  await page.press('#chatFeedback', 'Control+Enter');
  await call.answered();
  assert.equal((await countdown())[1], 'none');
  await page.clock.resume();
  await page.close();
});

test('a notification only while the page is hidden, with its title, body, tag and closing time', async () => {
  const page = await openProbedPage();
  const shown = () => page.evaluate(() => window.shownNotifications.map((n) => ({ title: n.title, ...n.options, closed: n.closed })));

  const visible = await deliverReport(page, '页面可见时的报告');
  await submit(port, { feedback: '好' });
  await visible.answered();
  assert.deepEqual(await shown(), []);

  await page.evaluate(() => { window.pageHidden = true; });
  await pauseClock(page);
  const long = '长'.repeat(99) + '😀' + '尾'.repeat(20);
  const hidden = await deliverReport(page, long);
  await page.waitForFunction(() => window.shownNotifications.length === 1);
  const expected = { title: 'Corvane AI', body: long.slice(0, 100), icon: '/logo.png', tag: 'zelk-ai', requireInteraction: false };
  assert.deepEqual(await shown(), [{ ...expected, closed: false }]);
  await page.clock.runFor(7999);
  assert.equal((await shown())[0].closed, false);
  await page.clock.runFor(1);
  assert.equal((await shown())[0].closed, true);
  await submit(port, { feedback: '好' });
  await hidden.answered();

  // No summary: the fixed body.
  await page.evaluate(() => PushChannel.handleMessage({ type: 'new_session', summary: '' }));
  assert.deepEqual((await shown()).at(-1), { ...expected, body: 'AI 已返回结果', closed: false });
  await page.clock.resume();
  await page.close();
});

test('permission is asked on the first click only, and a refusal or a missing API shows nothing', async () => {
  const page = await openProbedPage('default');
  const requests = () => page.evaluate(() => window.permissionRequests);
  await page.evaluate(() => { window.pageHidden = true; PushChannel.handleMessage({ type: 'new_session', summary: '还没有许可' }); });
  assert.equal(await requests(), 0);
  await page.click('#combinedSummaryContent');
  await page.click('#combinedSummaryContent');
  await page.waitForFunction(() => window.permissionRequests === 1);
  await page.evaluate(() => PushChannel.handleMessage({ type: 'new_session', summary: '有了许可' }));
  assert.deepEqual(await page.evaluate(() => window.shownNotifications.map((n) => n.options.body)), ['有了许可']);
  assert.equal(await requests(), 1);
  await page.close();

  for (const setup of [() => { Notification.permission = 'denied'; }, () => { delete window.Notification; }]) {
    const other = await openZelkPage(browser, port, { init: `(${installProbes})('default'); (${setup})();` });
    await other.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
    await other.click('#combinedSummaryContent');
    await other.evaluate(() => { window.pageHidden = true; PushChannel.handleMessage({ type: 'new_session', summary: '不显示' }); });
    assert.deepEqual(await other.evaluate(() => [window.permissionRequests, window.shownNotifications.length]), [0, 0]);
    assert.deepEqual(other.pageErrors, []);
    await other.close();
  }
});
