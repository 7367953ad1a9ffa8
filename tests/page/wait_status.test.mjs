// When the agent's call stops waiting without a reply (its client cancelled it, it returned
// at the client's wait limit, or the wait timed out): what the status says in both views
// and in Chinese and English, that nothing claims the user's turn or the agent at work,
// that a reply then is queued, said to be, and goes with the agent's next report; that a
// server going away shows at once; and the client wait limit in the settings tab.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { callZelkBack, getJson, startClient, waitFor } from '../support/zelk.mjs';
import { chooseChatStyle, launchBrowser, openZelkPage } from '../support/browser.mjs';
import { openConversation } from './fixture.mjs';

const TEXTS = {
  'zh-CN': {
    cancelled: 'AI 已停止等待（客户端取消了本次调用）',
    client_limit: 'AI 稍后就回来：本次调用已赶在客户端超时前返回',
    timeout: '等待已超时',
    queued: ' · 回复将随下一份报告送达',
    confirmation: '📨 消息已暂存！将随 AI 的下一份报告送达',
    note: '📨 消息已暂存，将随 AI 的下一份报告送达。',
  },
  en: {
    cancelled: 'The agent stopped waiting (its client cancelled the call)',
    client_limit: 'The agent will be back: its call returned before the client\'s time-out',
    timeout: 'The wait timed out',
    queued: ' · your reply goes with its next report',
    confirmation: '📨 Message queued!It will reach the agent with its next report',
    note: '📨 Your message is queued and will reach the agent with its next report.',
  },
};
const REASONS = ['cancelled', 'client_limit', 'timeout'];
// What must never show while nobody waits and nobody works on a reply.
const FALSE_TURN_KEYS = ['status_your_turn', 'status_agent_working', 'status_agent_working_queued'];

let session;
let browser;
let port;

before(async () => {
  session = await startClient();
  // The opening call is answered: no call waits, so a reply from the page is queued.
  port = await openConversation(session);
  browser = await launchBrowser();
  await browser.context.clock.install();
});

after(async () => {
  await browser?.close();
  await session?.close();
});

// The real server's status with the reason of the ended wait, as the page is told it; the
// clock stands still, so the status is read only when the page asks for it.
async function openPage() {
  const page = await openZelkPage(browser, port);
  page.waitEnded = null;
  await page.route('**/api/session-status', async (route) => {
    const real = await (await route.fetch()).json();
    await route.fulfill({ json: { ...real, wait_ended: page.waitEnded } });
  });
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 1000);
  // Every text the indicator shows from now on, in order.
  await page.evaluate(() => {
    window.statusTrail = [];
    new MutationObserver(() => statusTrail.push(document.querySelector('#topStatusIndicator .status-text').textContent))
      .observe(document.getElementById('topStatusIndicator'), { subtree: true, childList: true, characterData: true });
  });
  return page;
}

// The settings tab's select is reached from either view; a page already in the view stays.
async function showView(page, view) {
  if (await page.evaluate(() => State.get('currentChatStyle')) !== view) await chooseChatStyle(page, view);
}

const indicator = (page) => page.evaluate(() => {
  const element = document.getElementById('topStatusIndicator');
  return [element.className, element.querySelector('.status-text').textContent];
});

const VIEWS = {
  classic: {
    input: '#feedback',
    send: '#submitBtn',
    report: (page) => page.textContent('#combinedSummaryContent'),
    workingShown: (page) => page.isVisible('#classicTurnBanner'),
  },
  chat: {
    input: '#chatFeedback',
    send: '#chatSendBtn',
    report: (page) => page.$$eval('#chatMessages .chat-bubble.ai', (bubbles) => bubbles.map((b) => b.textContent).join('\n')),
    workingShown: (page) => page.isVisible('#chatTyping'),
  },
};

for (const [view, parts] of Object.entries(VIEWS)) {
  test(`${view} view: an ended wait is nobody's turn, and a reply then is queued for the next report`, async () => {
    const page = await openPage();
    await showView(page, view);
    let round = 0;
    for (const [lang, texts] of Object.entries(TEXTS)) {
      await page.evaluate((l) => I18n.apply(l), lang);
      const falseTurns = await page.evaluate((keys) => keys.map((key) => I18n.t(key)), FALSE_TURN_KEYS);
      for (const reason of REASONS) {
        round += 1;
        const summary = `第 ${round} 份报告`;
        // The report arrives and waits; then its call stops waiting without a reply. The page
        // learns it from the push, or from the first message of a new connection after it
        // missed the push while still showing the agent at work.
        await page.evaluate((s) => {
          PushChannel.handleMessage({ type: 'new_session', summary: s });
          PushChannel.handleMessage({ type: 'timeout_info', session_timeout_enabled: true, timeout_seconds: 600 });
        }, summary);
        page.waitEnded = reason;
        const channel = round % 2 ? 'wait_ended' : 'init';
        const what = `${view} ${lang} ${reason} through ${channel}`;
        await page.evaluate(([r, type]) => {
          statusTrail.length = 0;
          const status = { waiting: false, has_pending: false, session_id: null, standby: false, mcp_connected: true, wait_ended: r };
          if (type === 'init') {
            Summary.showAgentWorking(true);
            ChatList.showTyping(true);
          }
          PushChannel.handleMessage(type === 'init' ? { type, session_status: status } : { type, reason: r, session_status: status });
        }, [reason, channel]);
        assert.deepEqual(await indicator(page), ['status-indicator paused', texts[reason]], what);
        assert.equal(await page.isEnabled('#classicStopBtn'), false, `${what}: nothing to stop`);
        assert.equal(await parts.workingShown(page), false, `${what}: nobody works on a reply`);
        assert.match(await parts.report(page), new RegExp(summary), `${what}: the report stays shown`);
        // The session's wait limit runs on only for a call that comes back within it.
        assert.equal(await page.isVisible('#sessionCountdown'), reason === 'client_limit', `${what}: the countdown`);

        // The reply finds no waiting call: it is queued, and the page says where it goes.
        const reply = `回复 ${round}`;
        await page.fill(parts.input, reply);
        await page.click(parts.send);
        await page.waitForSelector('#success-msg', { state: 'visible' });
        assert.equal(await page.textContent('#success-msg'), texts.confirmation, what);
        assert.deepEqual(await indicator(page), ['status-indicator paused', texts[reason] + texts.queued], what);
        assert.equal(await parts.workingShown(page), false, `${what}: still nobody at work`);
        if (view === 'chat') {
          assert.equal(await page.textContent('#chatMessages .chat-bubble.ai:last-child .summary-markdown'), texts.note, what);
        }
        const shown = await page.evaluate(() => statusTrail);
        assert.deepEqual(shown.filter((text) => falseTurns.includes(text)), [], `${what}: ${shown.join(' / ')}`);

        // The agent's next report takes the queued reply at once.
        page.waitEnded = null;
        await page.evaluate(() => { statusTrail.length = 0; });
        const next = await callZelkBack(session.client, { summary: `下一份 ${round}` });
        assert.match(next.content[0].text, new RegExp(`\n${reply}\n`), what);
        // The page shows that report as well before the next round begins, with the agent at
        // work on the reply it took, never the user's turn.
        await waitFor(async () => (await parts.report(page)).includes(`下一份 ${round}`), { what: `${what}: the next report` });
        await waitFor(() => parts.workingShown(page), { what: `${what}: the agent at work` });
        const afterNext = await page.evaluate(() => statusTrail);
        assert.ok(!afterNext.includes(falseTurns[0]), `${what}: ${afterNext.join(' / ')}`);
        await page.evaluate(() => { document.getElementById('success-msg').style.display = 'none'; });
      }
    }
    // The agent comes back for the report still shown: the user has the turn again.
    await page.evaluate(() => { I18n.apply('zh-CN'); PushChannel.handleMessage({ type: 'wait_resumed' }); });
    assert.deepEqual(await indicator(page), ['status-indicator connected', '等待您的回复']);
    assert.deepEqual(page.pageErrors, []);
    await page.close();
  });
}

test('the end of the server shows within a second in both views, whatever the status was', async () => {
  const local = await launchBrowser();
  try {
    for (const view of Object.keys(VIEWS)) {
      const server = await startClient();
      try {
        const serverPort = await openConversation(server);
        const page = await openZelkPage(local, serverPort);
        await page.waitForFunction(() => PushChannel.isOpen());
        await showView(page, view);
        await page.evaluate(() => PushChannel.handleMessage({ type: 'wait_ended', reason: 'client_limit', session_status: { mcp_connected: true } }));
        // The agent goes away: its end of the server's input closes, and the server ends.
        const closing = server.close();
        await page.waitForFunction(
          () => document.querySelector('#topStatusIndicator .status-text').textContent === '连接失败', null, { timeout: 1000 });
        assert.equal(await page.getAttribute('#topStatusIndicator', 'class'), 'status-indicator disconnected', view);
        await closing;
      } finally {
        await server.close();
      }
    }
  } finally {
    await local.close();
  }
});

test('the client wait limit saves on change, is brought into range and survives a reload', async () => {
  const page = await openPage();
  await showView(page, 'classic');
  await page.click('.tab-button[data-tab="settings"]');
  const sent = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().endsWith('/api/settings')) sent.push(request.postDataJSON());
  });
  const field = '#setting-client_wait_limit_seconds';
  assert.equal(await page.inputValue(field), '0', 'off by default');
  // typed, sent, stored: the web service holds the limit at 0 or within 10..86400.
  const cases = [['600', 600, 600], ['5', 5, 10], ['100000', 100000, 86400], ['', 0, 0], ['45', 45, 45]];
  for (const [typed, value, stored] of cases) {
    await page.$eval('#saveMsgBottom', (message) => message.classList.remove('shown'));
    await page.fill(field, typed);
    await page.press(field, 'Tab');
    await page.waitForFunction((v) => State.get('currentSettings').client_wait_limit_seconds === v, stored);
    assert.deepEqual(sent.at(-1), { client_wait_limit_seconds: value }, typed);
    assert.equal(await page.inputValue(field), String(stored), `${typed}: the field shows what was stored`);
    assert.equal(await page.getAttribute('#saveMsgBottom', 'class'), 'save-msg shown', typed);
    assert.equal((await getJson(port, '/api/settings')).client_wait_limit_seconds, stored, typed);
  }
  assert.equal(sent.length, cases.length, 'one save per change');
  await page.reload();
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  assert.equal(await page.inputValue(field), '45');
  await page.evaluate(() => I18n.apply('en'));
  assert.deepEqual(await page.evaluate(() => ['settingClientWaitLimitLabel', 'settingClientWaitLimitDesc', 'settingClientWaitLimitUnit']
    .map((id) => document.getElementById(id).textContent)), ['Client wait limit',
    'Return to the agent before its client\'s fixed time-out; it then calls again to keep waiting. 0:\u00a0never.', 'seconds']);
  await page.close();
});
