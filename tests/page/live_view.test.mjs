// The page follows the waiting tool call: reports arrive live in both views, the status
// indicator tracks the server, and the chat list survives foreign clearings.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { chooseChatStyle, openZelkPage, waitForStatus } from '../support/browser.mjs';
import { submit } from '../support/zelk.mjs';
import { openConversation, report, withServerAndBrowser } from './fixture.mjs';

const bubbleTexts = (page) => page.$$eval('#chatMessages .chat-bubble',
  (bubbles) => bubbles.map((b) => [b.classList.contains('user') ? 'user' : 'ai', b.querySelector('.summary-markdown').textContent]));

test('a report arrives live in the classic view, and in the chat view as one appended bubble', async () => {
  await withServerAndBrowser(async (session, browser) => {
    // The first call of a conversation waits in standby; its report shows all the same.
    const opening = await report(session, {
      summary: '准备就绪', project_directory: '/srv/demo-project', model_name: 'GPT-5',
    });
    const port = await session.webPort();
    const page = await openZelkPage(browser, port);
    assert.equal(await page.textContent('#combinedSummaryContent'), '准备就绪');
    await page.waitForFunction(() => document.getElementById('projectPath').textContent === '/srv/demo-project');
    await page.fill('#feedback', '开始');
    await page.click('#submitBtn');
    assert.match((await opening.answered).content[0].text, /开始/);

    // The next report replaces the summary without a reload, with the model's mark and name.
    const second = await report(session, { summary: '# 第一份报告\n\n修改了 **解析器**', model_name: 'GPT-5' }, port);
    await page.waitForFunction(() => document.querySelector('#combinedSummaryContent h1')?.textContent === '第一份报告');
    assert.equal(await page.textContent('#combinedSummaryContent strong'), '解析器');
    await waitForStatus(page, 'connected');
    assert.equal(await page.textContent('#classicModelLabel span'), 'GPT-5');
    assert.equal(await page.locator('#classicModelLabel svg.chat-model-icon').count(), 1);
    assert.equal(await page.textContent('#modelNameDisplay'), '(GPT-5)');

    await chooseChatStyle(page, 'chat');
    await page.waitForFunction(() => [...document.querySelectorAll('#chatMessages .chat-bubble.ai')]
      .some((bubble) => bubble.textContent.includes('第一份报告')));
    const before = await bubbleTexts(page);
    await page.$$eval('#chatMessages .chat-bubble', (bubbles) => bubbles.forEach((b) => { b.dataset.mark = 'old'; }));

    await page.fill('#chatFeedback', '第三轮');
    await page.press('#chatFeedback', 'Control+Enter');
    await page.waitForSelector('#chatTyping.visible');
    assert.match((await second.answered).content[0].text, /第三轮/);

    const third = await report(session, { summary: '第三份报告：*完成*', model_name: 'GPT-5' }, port);
    await page.waitForFunction((n) => document.querySelectorAll('#chatMessages .chat-bubble').length === n, before.length + 2);
    assert.deepEqual(await bubbleTexts(page), [...before, ['user', '第三轮'], ['ai', '第三份报告：完成']]);
    // Earlier bubbles are the very same elements: the list was appended to, not rebuilt.
    assert.equal(await page.locator('#chatMessages .chat-bubble[data-mark="old"]').count(), before.length);
    assert.equal(await page.isVisible('#chatTyping'), false);
    assert.equal(await page.textContent('#chatModelLabel span'), 'GPT-5');

    await page.fill('#chatFeedback', '好');
    await page.click('#chatSendBtn');
    await third.answered;
    assert.deepEqual(page.pageErrors, []);
  });
});

test('a report that opens a conversation shows in both views while the server stands by', async () => {
  await withServerAndBrowser(async (session, browser) => {
    // A fresh server has no conversation to continue: the first call waits in standby.
    const first = await report(session, { summary: '# 方案\n\n先改 **解析器**', model_name: 'Model-A' });
    const port = await session.webPort();
    const page = await openZelkPage(browser, port);
    const standbyEntryShown = () => page.waitForFunction(
      () => State.get('standbyMode') && document.querySelector('#chatSidebarList .current.standby')?.textContent === '新对话');
    await standbyEntryShown();
    assert.equal(await page.textContent('#combinedSummaryContent h1'), '方案');
    assert.equal(await page.textContent('#combinedSummaryContent strong'), '解析器');
    assert.equal(await page.locator('#combinedSummaryContent .summary-placeholder').count(), 0);

    await chooseChatStyle(page, 'chat');
    await page.waitForSelector('#chatMessages .chat-bubble');
    const firstBubble = [['ai', 'h1:方案|strong:解析器']];
    const bubbles = () => page.$$eval('#chatMessages .chat-bubble', (list) => list.map((b) => [
      b.classList.contains('user') ? 'user' : 'ai',
      [...b.querySelectorAll('.summary-markdown h1, .summary-markdown strong')]
        .map((e) => `${e.tagName.toLowerCase()}:${e.textContent}`).join('|')]));
    assert.deepEqual(await bubbles(), firstBubble);
    assert.equal(await page.isVisible('#chatWelcome'), false);

    // A new push connection starts with init: the list starts afresh with the report alone.
    await page.$$eval('#chatMessages .chat-bubble', (list) => list.forEach((b) => { b.dataset.mark = 'old'; }));
    await page.evaluate(() => {
      PushChannel.drop();
      PushChannel.connect();
    });
    await page.waitForFunction(() => document.querySelector('#chatMessages .chat-bubble:not([data-mark])'));
    assert.deepEqual(await bubbles(), firstBubble);
    assert.equal(await page.locator('#chatMessages .chat-bubble[data-mark="old"]').count(), 0);

    // Answered from outside the page, so the list holds no user bubble; then the agent's
    // model changes and its full answer opens the next conversation, again in standby.
    await submit(port, { feedback: '好' });
    await first.answered;
    await page.evaluate(() => {
      window.statusAfterReport = [];
      PushChannel.on('new_session', () => {
        statusAfterReport.push(document.querySelector('#topStatusIndicator .status-text').textContent);
      });
    });
    const switched = await report(session, { summary: '# 新模型\n\n完整的 **回答**', model_name: 'Model-B' }, port);
    await page.waitForFunction(() => statusAfterReport.length === 1);
    // Standby or not, a delivered report waits for the user: it is the user's turn.
    assert.deepEqual(await page.evaluate(() => statusAfterReport), ['等待您的回复']);
    assert.deepEqual(await bubbles(), [['ai', 'h1:新模型|strong:回答']]);
    assert.equal(await page.isVisible('#chatWelcome'), false);
    await standbyEntryShown();

    await chooseChatStyle(page, 'classic');
    assert.equal(await page.textContent('#combinedSummaryContent h1'), '新模型');
    assert.equal(await page.textContent('#combinedSummaryContent strong'), '回答');
    await page.fill('#feedback', '收到');
    await page.click('#submitBtn');
    assert.match((await switched.answered).content[0].text, /收到/);
    assert.deepEqual(page.pageErrors, []);
  });
});

test('the status says whose turn it is; stop is enabled exactly while a call waits', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const call = await report(session, { summary: '报告' });
    const port = await session.webPort();
    const page = await openZelkPage(browser, port);
    const statusIs = (text) => page.waitForFunction(
      (expected) => document.querySelector('#topStatusIndicator .status-text').textContent === expected, text);
    const stopEnabled = () => page.$$eval('#classicStopBtn, #chatStopBtn', (buttons) => buttons.map((b) => !b.disabled));

    await waitForStatus(page, 'connected');
    await statusIs('等待您的回复');
    assert.deepEqual(await stopEnabled(), [true, true]);

    await chooseChatStyle(page, 'chat');
    await page.fill('#chatFeedback', '做下一步');
    await page.click('#chatSendBtn');
    await call.answered;
    // The reply reached the agent and no report has come back yet: the agent has the turn.
    await statusIs('AI 正在工作');
    assert.ok(await page.$('#topStatusIndicator.waiting'));
    assert.deepEqual(await stopEnabled(), [false, false]);

    const next = await report(session, { summary: '下一份' }, port);
    await statusIs('等待您的回复');
    assert.deepEqual(await stopEnabled(), [true, true]);
    await chooseChatStyle(page, 'classic');
    assert.equal(await page.isVisible('#classicTurnBanner'), false);
    await page.fill('#feedback', '结束');
    await page.click('#submitBtn');
    await next.answered;
    // The classic view says the reply went out and the agent works on it, until its next report.
    await page.waitForSelector('#classicTurnBanner', { state: 'visible' });
    assert.equal(await page.textContent('#classicTurnBanner'), '✅ 回复已发送。AI 正在处理，下一份报告将显示在这里。');
    await statusIs('AI 正在工作');
    await page.waitForTimeout(2500);  // one more status poll: the agent's turn stands
    await statusIs('AI 正在工作');
    const third = await report(session, { summary: '第三份' }, port);
    await page.waitForSelector('#classicTurnBanner', { state: 'hidden' });
    await statusIs('等待您的回复');
    await page.fill('#feedback', '好');
    await page.click('#submitBtn');
    await third.answered;

    await session.close();
    await waitForStatus(page, 'disconnected');
    await statusIs('连接失败');
    assert.deepEqual(await stopEnabled(), [false, false]);
  });
});

test('bubbles removed by anything but the page come back in order', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const call = await report(session, { summary: '**第一条**' }, port);
    const page = await openZelkPage(browser, port);
    await chooseChatStyle(page, 'chat');
    await page.waitForSelector('#chatMessages .chat-bubble.ai');
    await page.evaluate(() => ChatList.addBubble('user', '本地消息', '2025-03-07T09:05:00.123456', 2));
    const before = await bubbleTexts(page);
    assert.equal(await page.textContent('#chatMessages .chat-bubble.user:last-child .action-time'), '2025/03/07 09:05:00');
    assert.equal(await page.textContent('#chatMessages .chat-bubble.user:last-child .bubble-image-count'), '\u{1F4CE} 2 张图片');

    await page.evaluate(() => { document.getElementById('chatMessages').innerHTML = ''; });
    await page.waitForFunction((n) => document.querySelectorAll('#chatMessages .chat-bubble').length === n, before.length);
    assert.deepEqual(await bubbleTexts(page), before);

    await page.fill('#chatFeedback', '好');
    await page.click('#chatSendBtn');
    await call.answered;
  });
});

test('status answers map to whose turn it is, first match winning, and paths are tidied', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const page = await openZelkPage(browser, port);
    let answer = '{}';
    await page.route('**/api/session-status', (route) => route.fulfill({ contentType: 'application/json', body: answer }));
    const cases = [
      ['{"waiting":true,"has_pending":true,"standby":true,"mcp_connected":true}', 'connected', '等待您的回复', true],
      ['{"waiting":true}', 'connected', '等待您的回复', true],
      // A reason left from an earlier wait does not outrank a call that waits now.
      ['{"waiting":true,"wait_ended":"timeout","mcp_connected":true}', 'connected', '等待您的回复', true],
      // A wait that ended without a reply is nobody's turn, attached agent or not.
      ['{"wait_ended":"cancelled","mcp_connected":true}', 'paused', 'AI 已停止等待（客户端取消了本次调用）', false],
      ['{"wait_ended":"client_limit","has_pending":true,"mcp_connected":true}', 'paused', 'AI 稍后就回来：本次调用已赶在客户端超时前返回 · 回复将随下一份报告送达', false],
      ['{"wait_ended":"timeout"}', 'paused', '等待已超时', false],
      // No reason, or one this page does not know, reads as none.
      ['{"wait_ended":null,"mcp_connected":true}', 'waiting', 'AI 正在工作', false],
      ['{"wait_ended":"later","mcp_connected":true}', 'waiting', 'AI 正在工作', false],
      ['{"has_pending":true,"mcp_connected":true}', 'waiting', 'AI 正在工作 · 回复已暂存', false],
      ['{"standby":true,"mcp_connected":true}', 'waiting', 'AI 正在工作', false],
      ['{"has_pending":true}', 'disconnected', 'AI 未连接 · 回复已暂存', false],
      ['{"standby":true}', 'disconnected', 'AI 未连接', false],
      ['{}', 'disconnected', 'AI 未连接', false],
      ['not json', 'disconnected', '连接失败', false],
    ];
    for (const [body, stateClass, text, stopWorks] of cases) {
      answer = body;
      const shown = await page.evaluate(async () => {
        await Status.poll();
        const indicator = document.getElementById('topStatusIndicator');
        return [indicator.className, indicator.querySelector('.status-text').textContent,
          !document.getElementById('classicStopBtn').disabled];
      });
      assert.deepEqual(shown, [`status-indicator ${stateClass}`, text, stopWorks], body);
    }
    // The indicator's text follows a change of language at once.
    answer = '{"mcp_connected":true}';
    await page.evaluate(async () => { await Status.poll(); I18n.apply('en'); });
    assert.equal(await page.textContent('#topStatusIndicator .status-text'), 'The agent is working');
    await page.evaluate(() => I18n.apply('zh-CN'));
    const paths = await page.evaluate(() => ['c:\\work\\app', '.', '-', ''].map((path) => {
      Status.showProjectPath(path);
      return document.getElementById('projectPath').textContent;
    }));
    assert.deepEqual(paths, ['C:\\work\\app', 'C:\\work\\app', 'C:\\work\\app', 'C:\\work\\app']);
  });
});

test('one push connection after a drop and a return to the window; the watchdog spares a hidden page', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const page = await openZelkPage(browser, port);
    let sockets = 0;
    page.on('websocket', () => { sockets += 1; });
    await page.waitForFunction(() => PushChannel.isOpen());

    // The close handler schedules a retry; returning to the window reconnects at once,
    // and the scheduled retry must not open a second connection.
    await page.evaluate(() => {
      PushChannel.drop();
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForFunction(() => PushChannel.isOpen());
    await page.waitForTimeout(3500);
    assert.equal(sockets, 1);

    const reloads = [];
    page.on('framenavigated', (frame) => { if (frame === page.mainFrame()) reloads.push(frame.url()); });
    await page.evaluate(() => {
      document.getElementById('chatView').remove();
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      for (let i = 0; i < 5; i++) PageHealth.watchdogTick();
    });
    assert.deepEqual(reloads, [], 'hidden: never reloaded');
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
      PageHealth.watchdogTick();
      PageHealth.watchdogTick();
    });
    assert.deepEqual(reloads, [], 'two misses are tolerated');
    await page.evaluate(() => PageHealth.watchdogTick());
    await page.waitForFunction(() => document.getElementById('chatView') !== null);
    assert.equal(reloads.length, 1, 'the third visible miss reloads the page');
  });
});

test('a new long report opens at its start in both views, wherever the reader was', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const longReport = (title) => `# ${title}\n\n${Array.from({ length: 200 }, (_, i) =>
      `${i + 1}. 第 ${i + 1} 项：修改了 \`module_${i}.ts\`，说明文字说明文字说明文字说明文字说明文字说明文字。`).join('\n')}`;
    assert.ok(Buffer.byteLength(longReport('x')) > 20_000);
    let call = await report(session, { summary: longReport('第一份') }, port);
    const page = await openZelkPage(browser, port);
    await page.setViewportSize({ width: 1000, height: 700 });

    const classicArea = '#combinedSummaryContent';
    await page.waitForSelector(`${classicArea} h1`);
    await page.$eval(classicArea, (area) => { area.scrollTop = area.scrollHeight; });
    await page.fill('#feedback', '继续');
    await page.click('#submitBtn');
    await call.answered;
    call = await report(session, { summary: longReport('第二份') }, port);
    await page.waitForFunction((s) => document.querySelector(`${s} h1`)?.textContent === '第二份', classicArea);
    assert.equal(await page.$eval(classicArea, (area) => area.scrollTop), 0);

    await chooseChatStyle(page, 'chat');
    await page.waitForSelector('#chatMessages .chat-bubble.ai h1');
    // Read to the end of the list, reply, and let the next report arrive.
    await page.$eval('#chatMessages', (list) => { list.style.scrollBehavior = 'auto'; list.scrollTop = list.scrollHeight; });
    await page.fill('#chatFeedback', '再来');
    await page.click('#chatSendBtn');
    await call.answered;
    call = await report(session, { summary: longReport('第三份') }, port);
    const newStart = () => page.evaluate(() => {
      const list = document.getElementById('chatMessages');
      const heading = [...list.querySelectorAll('.chat-bubble.ai h1')].find((h) => h.textContent === '第三份');
      return heading ? heading.getBoundingClientRect().top - list.getBoundingClientRect().top : null;
    });
    await page.waitForFunction(() => [...document.querySelectorAll('#chatMessages .chat-bubble.ai h1')].some((h) => h.textContent === '第三份'));
    await page.waitForTimeout(300);
    const offset = await newStart();
    assert.ok(offset >= 0 && offset < 80, `the new report's heading is at the top of the list (${offset}px)`);

    // Opening the chat view afresh shows the latest report from its start as well.
    await chooseChatStyle(page, 'classic');
    await chooseChatStyle(page, 'chat');
    await page.waitForFunction(() => [...document.querySelectorAll('#chatMessages .chat-bubble.ai h1')].some((h) => h.textContent === '第三份'));
    await page.waitForTimeout(300);
    const reopened = await newStart();
    assert.ok(reopened >= 0 && reopened < 80, `after a rebuild too (${reopened}px)`);

    await page.fill('#chatFeedback', '好');
    await page.click('#chatSendBtn');
    await call.answered;
  });
});
