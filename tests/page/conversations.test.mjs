// The conversation lists on a store the test writes: the chat sidebar (titles, read-only
// past conversations, rename, delete, new chat, clear), the classic view's history panel,
// and the list fetched a page at a time as it is scrolled.
import assert from 'node:assert/strict';
import { rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, openZelkPage } from '../support/browser.mjs';
import { getJson, httpRequest, makeHome, startClient, storageDir, submit, waitFor } from '../support/zelk.mjs';
import { openConversation, report } from './fixture.mjs';

const EMOJI_SUMMARY = '😀'.repeat(50);  // 100 UTF-16 units, 50 characters
const SPECIAL = [  // newest first
  { id: 'a0000001', timestamp: '2025-03-07T09:05:00', status: 'completed', custom_title: 'A', auto_title: 'B', summary: '第一份报告',
    messages: [{ role: 'ai', text: '第一份报告', timestamp: '2025-03-07T09:05:00' }, { role: 'user', text: '好的，继续', timestamp: '2025-03-07T09:06:00' }] },
  { id: 'a0000002', timestamp: '2025-03-06T18:30:00', status: 'timeout', summary: '', messages: [{ role: 'ai', text: '只有报告' }] },
  { id: 'a0000003', timestamp: '2025-03-05T08:00:00', status: 'interrupted', auto_title: 'x'.repeat(31), summary: 'three' },
  { id: 'a0000004', auto_title: 'y'.repeat(30), summary: 'four', messages: [] },
  { id: 'a0000005', timestamp: '2025-03-04T08:00:00', status: 'completed', summary: EMOJI_SUMMARY, messages: [] },
  { id: 'a0000006', timestamp: '2025-03-03T08:00:00', status: 'completed', summary: 'six',
    messages: [{ role: 'ai', text: 'six' }, { role: 'user', text: '<img src=x onerror="window.hit=1">先说' }] },
];
const FILLERS = Array.from({ length: 250 }, (_, i) => ({
  id: `f${String(i).padStart(7, '0')}`, timestamp: '2025-01-01T08:00:00', status: 'completed', auto_title: `填充 ${i}`, summary: `filler ${i}`,
}));

let session;
let port;
let browser;
let page;
let waiting;
const dialogs = [];
const answers = [];

// Each dialog is recorded and answered from the queue: true accepts, false dismisses,
// a text is typed into a prompt.
function answerNext(...queued) {
  answers.push(...queued);
}

function dialogsShown(count) {
  return waitFor(() => dialogs.length === count, { what: `${count} dialogs` });
}

before(async () => {
  const home = await makeHome();
  await writeFile(path.join(storageDir(home), 'sessions.json'), JSON.stringify([...FILLERS.slice().reverse(), ...SPECIAL.slice().reverse()], null, 2));
  session = await startClient({ home });
  session.ownHome = home;
  port = await openConversation(session, { summary: '准备就绪' });
  waiting = (await report(session, { summary: '正在等待的报告' }, port)).answered;
  browser = await launchBrowser({ viewport: { width: 1200, height: 800 } });
  page = await openZelkPage(browser, port);
  page.on('dialog', async (dialog) => {
    dialogs.push({ type: dialog.type(), message: dialog.message(), value: dialog.defaultValue() });
    const answer = answers.length ? answers.shift() : false;
    if (answer === false) await dialog.dismiss();
    else await dialog.accept(typeof answer === 'string' ? answer : undefined);
  });
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.evaluate(() => Views.applyChatStyle('chat'));
  await page.waitForSelector('.chat-sidebar-entry[data-session-id="a0000001"]');
});

after(async () => {
  await submit(port, { feedback: '好' }).catch(() => {});
  await waiting?.catch(() => {});
  await browser?.close();
  await session?.close();
  await rm(session.ownHome, { recursive: true, force: true });
});

function sidebarEntries() {
  return [...document.querySelectorAll('#chatSidebarList .chat-sidebar-entry')].map((entry) => {
    const title = entry.querySelector('.chat-sidebar-item-title');
    return { id: entry.dataset.sessionId, shown: title.textContent, full: title.title,
      time: entry.querySelector('.chat-sidebar-item-time')?.textContent ?? '' };
  });
}

function chatState() {
  const input = document.getElementById('chatFeedback');
  return {
    bubbles: [...document.querySelectorAll('#chatMessages .chat-bubble')].map((b) => `${b.classList[1]}:${b.querySelector('.summary-markdown').textContent}`),
    disabled: input.disabled && document.getElementById('chatSendBtn').disabled,
    placeholder: input.placeholder,
    opacity: document.querySelector('.chat-input-wrapper').style.opacity,
    active: [...document.querySelectorAll('#chatSidebarList .chat-sidebar-item.active')]
      .map((item) => item.closest('.chat-sidebar-entry')?.dataset.sessionId ?? 'current'),
  };
}

function showsWaitingReport() {
  return [...document.querySelectorAll('#chatMessages .chat-bubble.ai')].some((b) => b.textContent.includes('正在等待的报告'));
}

const entryButton = (id) => `.chat-sidebar-entry[data-session-id="${id}"] .chat-sidebar-item`;
const entryAction = (id, n) => `.chat-sidebar-entry[data-session-id="${id}"] .sidebar-action-btn:nth-child(${n})`;

async function clickAction(id, n) {
  await page.hover(entryButton(id));
  await page.click(entryAction(id, n));
}

test('sidebar titles: own title, automatic title, first words, report, or the position; 30 characters at most', async () => {
  const entries = await page.evaluate(sidebarEntries);
  assert.doesNotMatch(entries[0].id, /^[af]0/, 'the conversation opened by the test is the newest');
  const byId = Object.fromEntries(entries.map((e) => [e.id, e]));
  const expected = {
    a0000001: ['A', 'A', '2025/03/07 09:05'],
    a0000002: ['对话 3', '对话 3', '2025/03/06 18:30'],
    a0000003: [`${'x'.repeat(30)}...`, 'x'.repeat(31), '2025/03/05 08:00'],
    a0000004: ['y'.repeat(30), 'y'.repeat(30), ''],
    a0000005: [`${'😀'.repeat(15)}...`, EMOJI_SUMMARY, '2025/03/04 08:00'],
    a0000006: ['<img src=x onerror="window.hit=1">先说'.slice(0, 30) + '...', '<img src=x onerror="window.hit=1">先说', '2025/03/03 08:00'],
  };
  for (const [id, [shown, full, time]] of Object.entries(expected)) {
    assert.deepEqual([byId[id].shown, byId[id].full, byId[id].time], [shown, full, time], id);
  }
  assert.equal(await page.evaluate(() => window.hit), undefined, 'record text is never markup');
  // The actions show while the pointer is over the entry.
  assert.equal(await page.isVisible(entryAction('a0000001', 1)), false);
  await page.hover(entryButton('a0000001'));
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.chat-sidebar-entry[data-session-id="a0000001"] .sidebar-action-btn')]
    .filter((b) => b.offsetParent).map((b) => [b.textContent, b.title])), [['✏️', '重命名'], ['🗑️', '删除'], ['📥', '导出']]);
});

test('a past conversation is shown read-only; a slower earlier fetch never replaces a later click; the current entry returns', async () => {
  let releaseFirst;
  const firstHeld = new Promise((resolve) => { releaseFirst = resolve; });
  await page.route('**/api/session/a0000006', async (route) => { await firstHeld; await route.continue(); });
  await page.click(entryButton('a0000006'));
  await page.click(entryButton('a0000001'));
  await page.waitForFunction(() => document.querySelectorAll('#chatMessages .chat-bubble').length === 2);
  const slowAnswer = page.waitForResponse('**/api/session/a0000006');
  releaseFirst();
  await (await slowAnswer).finished();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
  await page.unroute('**/api/session/a0000006');
  assert.deepEqual(await page.evaluate(chatState), {
    bubbles: ['ai:第一份报告', 'user:好的，继续'], disabled: true, placeholder: '历史对话（只读）', opacity: '0.4', active: ['a0000001'],
  });
  // Nothing can be sent from the chat view while a past conversation is shown.
  const sent = [];
  const onRequest = (request) => { if (request.method() === 'POST') sent.push(request.url()); };
  page.on('request', onRequest);
  await page.evaluate(() => { document.getElementById('chatFeedback').value = '不该发出'; Composer.submitChat(); });
  page.off('request', onRequest);
  assert.deepEqual(sent, []);
  assert.equal((await page.evaluate(chatState)).bubbles.length, 2);

  await page.click('#chatSidebarList .chat-sidebar-item.current');
  await page.waitForFunction(showsWaitingReport);
  const back = await page.evaluate(chatState);
  assert.deepEqual([back.disabled, back.placeholder, back.opacity, back.active], [false, '输入消息...', '1', ['current']]);
});

test('rename proposes the full title, sends the trimmed text, and sends nothing for a blank one', async () => {
  const renames = [];
  page.on('request', (request) => { if (request.url().endsWith('/rename')) renames.push(request.postDataJSON()); });
  dialogs.length = 0;
  answerNext('   ');
  await clickAction('a0000003', 1);
  await dialogsShown(1);
  answerNext('  新的名字  ');
  await clickAction('a0000003', 1);
  await page.waitForFunction(() => document.querySelector('.chat-sidebar-entry[data-session-id="a0000003"] .chat-sidebar-item-title').textContent === '新的名字');
  assert.deepEqual(dialogs, [
    { type: 'prompt', message: '重命名对话：', value: 'x'.repeat(31) },
    { type: 'prompt', message: '重命名对话：', value: 'x'.repeat(31) },
  ]);
  assert.deepEqual(renames, [{ title: '新的名字' }]);
  assert.equal((await getJson(port, '/api/session/a0000003')).custom_title, '新的名字');
});

test('delete asks first: cancel keeps the conversation, confirm removes it, and deleting the viewed one returns to the current one', async () => {
  dialogs.length = 0;
  answerNext(false);
  await clickAction('a0000004', 2);
  await dialogsShown(1);
  assert.ok(await page.$('.chat-sidebar-entry[data-session-id="a0000004"]'));
  assert.equal((await httpRequest(port, 'GET', '/api/session/a0000004')).status, 200);

  answerNext(true);
  await clickAction('a0000004', 2);
  await page.waitForSelector('.chat-sidebar-entry[data-session-id="a0000004"]', { state: 'detached' });
  assert.equal((await httpRequest(port, 'GET', '/api/session/a0000004')).status, 404);

  await page.click(entryButton('a0000002'));
  await page.waitForFunction(() => document.querySelector('#chatMessages .chat-bubble')?.textContent.includes('只有报告'));
  answerNext(true);
  await clickAction('a0000002', 2);
  await page.waitForSelector('.chat-sidebar-entry[data-session-id="a0000002"]', { state: 'detached' });
  await page.waitForFunction(showsWaitingReport);
  const state = await page.evaluate(chatState);
  assert.deepEqual([state.disabled, state.active], [false, ['current']]);
  assert.deepEqual(dialogs.map((d) => d.message), Array(3).fill('⚠️ 确定要删除此对话吗？\n\n删除后不可恢复！'));
});

test('the history panel: marks, bold titles, summaries cut at 80 UTF-16 units, and refresh and delete show the new list', async () => {
  await page.evaluate(() => Views.applyChatStyle('classic'));
  await page.click('.tab-button[data-i18n="tab_history"]');
  await page.waitForSelector('#historyPanel.visible .history-item');
  assert.equal(await page.textContent('#historyPanel .history-title'), '📚 会话历史');
  assert.deepEqual(await page.$$eval('#historyPanel .history-toolbar button', (b) => b.map((x) => x.textContent)), ['🔄 刷新', '🗑️ 清除']);
  const items = () => page.$$eval('#historyList .history-item', (list) => list.slice(0, 6).map((item) => [
    item.querySelector('.history-status').textContent,
    item.querySelector('.history-item-title')?.textContent ?? null,
    item.querySelector('.history-item-summary').textContent,
  ]));
  assert.deepEqual((await items()).map((item, i) => (i === 0 ? [item[0], item[2]] : item)), [
    ['⏳', '正在等待的报告'],
    ['✅', 'A', '第一份报告'],
    ['📝', '新的名字', 'three'],
    ['✅', null, '😀'.repeat(40)],
    ['✅', null, 'six'],
    ['✅', '填充 0', 'filler 0'],
  ]);

  // A click shows the conversation's report in the summary area and marks the entry.
  await page.click('#historyList .history-item:nth-child(2) .history-item-open');
  await page.waitForFunction(() => document.getElementById('combinedSummaryContent').textContent.includes('第一份报告'));
  assert.deepEqual(await page.$$eval('#historyList .history-item.active', (l) => l.length), 1);

  // Changed elsewhere: the panel shows it after a refresh, not before.
  await httpRequest(port, 'POST', '/api/session/a0000005/rename', { body: { title: '外部改名' } });
  assert.equal((await items())[3][1], null);
  await page.click('#historyPanel .history-refresh');
  await page.waitForFunction(() => document.querySelectorAll('#historyList .history-item')[3]?.querySelector('.history-item-title')?.textContent === '外部改名');

  dialogs.length = 0;
  answerNext(true);
  await page.hover('#historyList .history-item:nth-child(5)');
  await page.click('#historyList .history-item:nth-child(5) .history-action-btn:nth-child(3)');
  await page.waitForFunction(() => document.querySelectorAll('#historyList .history-item')[4]?.textContent.includes('填充 0'));
  assert.deepEqual(dialogs.map((d) => d.message), ['确定要删除此会话吗？']);
  assert.equal((await httpRequest(port, 'GET', '/api/session/a0000006')).status, 404);
});

test('both lists fetch the next page of 100 as they are scrolled near their end', async () => {
  const { total } = await getJson(port, '/api/session-list?limit=1');
  const counts = () => page.evaluate(() => [document.querySelectorAll('#historyList .history-item').length,
    document.querySelectorAll('#chatSidebarList .chat-sidebar-entry').length]);
  assert.deepEqual(await counts(), [100, 100]);
  const scrollToEnd = (selector) => page.$eval(selector, (list) => { list.scrollTop = list.scrollHeight; });
  await scrollToEnd('#historyList');
  await page.waitForFunction(() => document.querySelectorAll('#historyList .history-item').length === 200);
  // The sidebar took the same page in; its next scroll fetches the last one.
  await page.evaluate(() => Views.applyChatStyle('chat'));
  assert.equal((await counts())[1], 200);
  await scrollToEnd('#chatSidebarList');
  await page.waitForFunction((n) => document.querySelectorAll('#chatSidebarList .chat-sidebar-entry').length === n, total);
  const ids = await page.$$eval('#chatSidebarList .chat-sidebar-entry', (l) => l.map((e) => e.dataset.sessionId));
  assert.equal(new Set(ids).size, total, 'no entry twice');
  assert.equal(ids.at(-1), 'f0000249');
  await page.evaluate(() => Views.applyChatStyle('classic'));
  await page.click('#historyPanel .history-close');
  await page.waitForSelector('#historyPanel', { state: 'hidden' });
});

test('classic view: a past report from the history panel is marked as such, and the live one returns when the panel closes', async () => {
  await page.evaluate(() => Views.applyChatStyle('classic'));
  const summary = () => page.textContent('#combinedSummaryContent');
  const pastEntry = page.locator('#historyList .history-item-open', { hasText: '第一份报告' });
  if (await page.evaluate(() => HistoryPanel.visible)) await page.click('#historyPanel .history-close');
  for (const leave of ['Escape', 'banner']) {
    await page.focus('#feedback');
    await page.keyboard.press('Control+h');
    await page.waitForSelector('#historyPanel.visible .history-item');
    await pastEntry.click();
    await page.waitForFunction(() => document.getElementById('combinedSummaryContent').textContent.includes('第一份报告'));
    assert.equal(await page.isVisible('#pastBanner'), true, leave);
    assert.equal((await page.textContent('#pastBanner')).trim(), '正在查看过去的对话 · 返回当前');
    await page.evaluate(() => I18n.apply('en'));
    assert.equal((await page.textContent('#pastBanner')).trim(), 'Viewing a past conversation · back to current');
    await page.evaluate(() => I18n.apply('zh-CN'));
    // The reply box stays the live call's: enabled, and what was typed stays.
    assert.equal(await page.isEnabled('#feedback'), true);

    if (leave === 'Escape') await page.keyboard.press('Escape');
    else await page.click('#pastBackBtn');
    await page.waitForSelector('#historyPanel', { state: 'hidden' });
    assert.match(await summary(), /正在等待的报告/, leave);
    assert.equal(await page.isVisible('#pastBanner'), false, leave);
  }
  // A late answer for a click made just before the panel closed shows nothing.
  await page.keyboard.press('Control+h');
  await page.waitForSelector('#historyPanel.visible .history-item');
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route('**/api/session/a0000001', async (route) => { await held; await route.continue(); });
  await pastEntry.click();
  await page.keyboard.press('Escape');
  const late = page.waitForResponse('**/api/session/a0000001');
  release();
  await (await late).finished();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
  await page.unroute('**/api/session/a0000001');
  assert.match(await summary(), /正在等待的报告/);
  assert.equal(await page.isVisible('#pastBanner'), false);
});

test('a narrow window: the panel steps aside for the past report, its button brings the list back, and leaving it returns the live one', async () => {
  await page.setViewportSize({ width: 480, height: 800 });
  try {
    await page.evaluate(() => Views.applyChatStyle('classic'));
    const summary = () => page.textContent('#combinedSummaryContent');
    const pastEntry = page.locator('#historyList .history-item-open', { hasText: '第一份报告' });
    // What a user sees at the middle of the report: the report itself, not the panel over it.
    const reportIsOnTop = () => page.evaluate(() => {
      const box = document.getElementById('combinedSummaryContent').getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + Math.min(box.height, 200) / 2);
      return Boolean(hit?.closest('#combinedSummaryContent'));
    });
    for (const leave of ['Escape', 'banner']) {
      await page.keyboard.press('Control+h');
      await page.waitForSelector('#historyPanel.visible .history-item');
      await pastEntry.click();
      await page.waitForFunction(() => document.getElementById('combinedSummaryContent').textContent.includes('第一份报告'));
      await page.waitForSelector('#historyPanel', { state: 'hidden' });
      assert.equal(await reportIsOnTop(), true, leave);
      assert.equal(await page.isVisible('#pastBanner'), true, leave);
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'pastBackBtn', leave);
      // A click in the report (to select its text, say) keeps it shown.
      await page.click('#combinedSummaryContent');
      assert.match(await summary(), /第一份报告/, leave);
      // The list comes back from its button, the past report still behind it.
      await page.keyboard.press('Control+h');
      await page.waitForSelector('#historyPanel.visible .history-item');
      assert.match(await summary(), /第一份报告/, leave);
      await pastEntry.click();
      await page.waitForSelector('#historyPanel', { state: 'hidden' });

      if (leave === 'Escape') await page.keyboard.press('Escape');
      else await page.click('#pastBackBtn');
      await page.waitForFunction(() => !document.getElementById('combinedSummaryContent').textContent.includes('第一份报告'));
      assert.match(await summary(), /正在等待的报告/, leave);
      assert.equal(await page.isVisible('#pastBanner'), false, leave);
      assert.equal(await page.evaluate(() => HistoryPanel.visible), false, leave);
    }
  } finally {
    await page.setViewportSize({ width: 1200, height: 800 });
  }
});

test('the stored entry of the current conversation is marked as current and leads to it', async () => {
  await page.evaluate(() => Views.applyChatStyle('chat'));
  const current = (await getJson(port, '/api/session-status')).session_id;
  assert.ok(current);
  await page.waitForSelector(`.chat-sidebar-entry[data-session-id="${current}"]`);
  const marked = await page.$$eval('#chatSidebarList .chat-sidebar-entry', (entries) => entries
    .filter((entry) => entry.querySelector('.chat-sidebar-current-mark'))
    .map((entry) => [entry.dataset.sessionId, entry.querySelector('.chat-sidebar-current-mark').textContent]));
  assert.deepEqual(marked, [[current, '当前']]);
  // Its click shows the live conversation, not a read-only copy of it.
  await page.click(entryButton('a0000001'));
  await page.waitForFunction(() => document.querySelectorAll('#chatMessages .chat-bubble').length === 2);
  await page.click(entryButton(current));
  await page.waitForFunction(showsWaitingReport);
  const state = await page.evaluate(chatState);
  assert.deepEqual([state.disabled, state.active], [false, ['current']]);
});

test('both lists write a time the same way, one form per language', async () => {
  await page.evaluate(() => Views.applyChatStyle('classic'));
  await page.keyboard.press('Control+h');
  await page.waitForSelector('#historyPanel.visible .history-item');
  const times = () => page.evaluate(() => ({
    sidebar: document.querySelector('.chat-sidebar-entry[data-session-id="a0000001"] .chat-sidebar-item-time').textContent,
    panel: [...document.querySelectorAll('#historyList .history-item')]
      .find((item) => item.textContent.includes('第一份报告')).querySelector('.history-time').textContent,
  }));
  for (const [lang, written] of [['zh-CN', '2025/03/07 09:05'], ['en', '03/07/2025, 09:05 AM'], ['de', '07.03.2025, 09:05']]) {
    await page.evaluate((l) => I18n.apply(l), lang);
    assert.deepEqual(await times(), { sidebar: written, panel: written }, lang);
  }
  await page.evaluate(() => I18n.apply('zh-CN'));
  await page.keyboard.press('Escape');
  await page.waitForSelector('#historyPanel', { state: 'hidden' });
});

test('new chat resets the screen at once and asks the server for a new conversation', async () => {
  await page.evaluate(() => Views.applyChatStyle('chat'));
  await page.click(entryButton('a0000001'));
  await page.waitForFunction(() => document.querySelectorAll('#chatMessages .chat-bubble').length === 2);
  const request = page.waitForRequest((r) => r.url().endsWith('/api/force-new-conversation') && r.method() === 'POST');
  await page.click('.sidebar-new-chat');
  await request;
  const state = await page.evaluate(chatState);
  assert.deepEqual([state.bubbles, state.disabled, state.active], [[], false, ['current']]);
  assert.equal(await page.isVisible('#chatWelcome'), true);
});

test('Ctrl+Shift+N starts a new conversation as the button does, from either view', async () => {
  for (const style of ['classic', 'chat']) {
    await page.evaluate((s) => Views.applyChatStyle(s), style);
    if (style === 'chat') {
      await page.click(entryButton('a0000001'));
      await page.waitForFunction(() => document.querySelectorAll('#chatMessages .chat-bubble').length === 2);
    }
    await page.focus(style === 'chat' ? '#chatMessages' : '#feedback');
    const request = page.waitForRequest((r) => r.url().endsWith('/api/force-new-conversation') && r.method() === 'POST');
    await page.keyboard.press('Control+Shift+N');
    await request;
  }
  const state = await page.evaluate(chatState);
  assert.deepEqual([state.bubbles, state.disabled, state.active], [[], false, ['current']]);
  assert.equal(await page.isVisible('#chatWelcome'), true);
});

test('clear all: the sidebar asks and a cancel keeps everything; the panel clears and shows its empty text', async () => {
  dialogs.length = 0;
  answerNext(false);
  await page.click('.sidebar-clear-history');
  await dialogsShown(1);
  assert.ok((await getJson(port, '/api/session-list')).total > 0);

  await page.evaluate(() => Views.applyChatStyle('classic'));
  await page.click('.tab-button[data-i18n="tab_history"]');
  answerNext(true);
  await page.click('#historyPanel .history-clear');
  await page.waitForSelector('#historyList .history-empty');
  assert.equal(await page.textContent('#historyList'), '暂无会话历史');
  assert.deepEqual(dialogs.map((d) => d.message), ['⚠️ 确定要清空所有历史对话吗？\n\n此操作不可恢复！', '清除所有历史？']);
  assert.equal((await getJson(port, '/api/session-list')).total, 0);
  // A click elsewhere on the page closes the panel.
  await page.mouse.click(800, 400);
  await page.waitForSelector('#historyPanel', { state: 'hidden' });
  await page.evaluate(() => Views.applyChatStyle('chat'));
  assert.deepEqual(await page.evaluate(sidebarEntries), []);
});
