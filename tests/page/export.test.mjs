// Exports from the page: the menu and where it opens, the files' content byte for byte,
// and what the page shows for each answer of the export route. The route itself is
// answered here, in the browser, so that no save dialog runs.
import assert from 'node:assert/strict';
import { readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openZelkPage } from '../support/browser.mjs';
import { makeHome, startClient, storageDir, waitFor } from '../support/zelk.mjs';

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures');
// The export time shown in the files; the browser runs in this zone and locale.
const EXPORT_TIME = new Date('2025-06-01T10:20:30+08:00');
const RECORDS = [  // newest first
  { id: 'e0000001', timestamp: '2025-03-07T09:05:00', status: 'completed', auto_title: 'HTML & <特殊> 字符',
    summary: '报告', messages: [
      { role: 'ai', text: '# 报告\n1 < 2 && 3 > 2\n"引号" \'单引号\'\n  缩进行', timestamp: '2025-03-07T09:05:00.123456' },
      { role: 'user', text: '好的 <script>alert(1)</script>', timestamp: '2025-03-07T09:06:30', image_count: 1 },
      { role: 'ai', text: '没有时间的消息' },
    ] },
  { id: 'e0000002', timestamp: '2025-03-06T09:00:00', custom_title: '空的', messages: [] },
  { id: 'e0000003', summary: '只有报告，没有消息' },
];

let session;
let home;
let browser;
let page;
const alerts = [];
const posted = [];
// The next answers of the export route, in order.
const replies = [];

before(async () => {
  home = await makeHome();
  await writeFile(path.join(storageDir(home), 'sessions.json'), JSON.stringify(RECORDS.slice().reverse()));
  session = await startClient({ home });
  browser = await launchBrowser({ viewport: { width: 1000, height: 700 }, locale: 'zh-CN', timezoneId: 'Asia/Shanghai' });
  await browser.context.clock.install({ time: EXPORT_TIME.getTime() - 60_000 });
  page = await openZelkPage(browser, await session.webPort());
  page.on('dialog', (dialog) => { alerts.push(dialog.message()); dialog.accept(); });
  await page.route('**/api/export', (route) => {
    posted.push(route.request().postDataJSON());
    const reply = replies.shift() ?? { success: false, error: 'cancelled' };
    if (reply === 'abort') return route.abort();
    return route.fulfill(typeof reply === 'string' ? { status: 200, contentType: 'text/plain', body: reply } : { json: reply });
  });
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.evaluate(() => Views.applyChatStyle('chat'));
  await page.waitForSelector('.chat-sidebar-entry[data-session-id="e0000001"]');
});

after(async () => {
  await browser?.close();
  await session?.close();
  await rm(home, { recursive: true, force: true });
});

function exportFrom(id, format) {
  return page.evaluate(([i, f]) => ExportMenu.exportSession(i, f), [id, format]);
}

async function menuBox() {
  return page.$eval('.export-menu', (menu) => ({ ...menu.getBoundingClientRect().toJSON(), items: [...menu.children].map((i) => i.textContent) }));
}

test('the export menu opens at the click, inside the window near its edges, one at a time, and closes on the next click', async () => {
  await page.hover('.chat-sidebar-entry[data-session-id="e0000001"] .chat-sidebar-item');
  const button = await page.$('.chat-sidebar-entry[data-session-id="e0000001"] .sidebar-action-btn:nth-child(3)');
  const box = await button.boundingBox();
  await button.click();
  const opened = await menuBox();
  assert.deepEqual(opened.items, ['📕 导出 PDF', '📄 导出 HTML', '📝 导出 TXT']);
  const [clickX, clickY] = [box.x + box.width / 2, box.y + box.height / 2];
  assert.ok(Math.abs(opened.left - clickX) <= 1 && Math.abs(opened.top - clickY) <= 1, `opened at ${opened.left},${opened.top}, clicked at ${clickX},${clickY}`);

  // Near the edges (and without a pointer position) it is pulled in; the one before is gone.
  for (const [x, y, left, top] of [[995, 695, 840, 620], [999, 10, 840, 10], [10, 699, 10, 620], [0, 0, 100, 100]]) {
    await page.evaluate(([cx, cy]) => ExportMenu.showExportMenu(
      { clientX: cx, clientY: cy, detail: 1, stopPropagation() {}, currentTarget: null }, 'e0000001'), [x, y]);
    const shown = await menuBox();
    assert.equal(await page.locator('.export-menu').count(), 1);
    assert.deepEqual([shown.left, shown.top], [left, top], `opened at ${x},${y}`);
    assert.ok(shown.right <= 1000 && shown.bottom <= 700, `inside the window at ${x},${y}: ${JSON.stringify(shown)}`);
  }
  await page.clock.runFor(100);
  await page.mouse.click(600, 300);
  assert.equal(await page.locator('.export-menu').count(), 0);
});

test('each format posts its content; HTML and text are byte for byte the fixtures, and PDF sends the HTML', async () => {
  await page.clock.setFixedTime(EXPORT_TIME);
  posted.length = 0;
  for (const [sent, [n, format]] of [[2, 'html'], [3, 'txt'], [1, 'pdf']].entries()) {
    replies.push({ success: false, error: 'cancelled' });
    await page.evaluate((i) => ExportMenu.showExportMenu({ clientX: 300, clientY: 200, detail: 1, stopPropagation() {}, currentTarget: null }, i), 'e0000001');
    await page.click(`.export-menu .export-menu-item:nth-child(${n})`);
    assert.equal(await page.locator('.export-menu').count(), 0, `${format}: the choice closes the menu`);
    await waitFor(() => posted.length === sent + 1, { what: `the ${format} export` });
  }
  assert.deepEqual(posted.map((p) => [p.format, p.title, p.language]),
    [['html', 'HTML & <特殊> 字符', 'zh-CN'], ['txt', 'HTML & <特殊> 字符', 'zh-CN'], ['pdf', 'HTML & <特殊> 字符', 'zh-CN']]);
  assert.equal(posted[0].content, await readFile(path.join(FIXTURES, 'export-conversation.html'), 'utf8'));
  assert.equal(posted[1].content, await readFile(path.join(FIXTURES, 'export-conversation.txt'), 'utf8'));
  assert.equal(posted[2].content, posted[0].content);
  assert.deepEqual(alerts, [], 'a cancelled save shows nothing');
});

test('answers of the export route: a toast with the path, or an alert with the reason', async () => {
  const cases = [
    [{ success: false, error: '磁盘已满' }, '导出失败: 磁盘已满'],
    [{ success: false }, '导出失败: 未知错误'],
    ['not json', /^导出失败: .+/],
    ['abort', /^导出失败: .+/],
  ];
  for (const [reply, alert] of cases) {
    alerts.length = 0;
    replies.push(reply);
    await exportFrom('e0000001', 'txt');
    assert.equal(alerts.length, 1, JSON.stringify(reply));
    if (alert instanceof RegExp) assert.match(alerts[0], alert);
    else assert.equal(alerts[0], alert);
  }

  alerts.length = 0;
  await page.clock.pauseAt(EXPORT_TIME.getTime() + 1000);
  replies.push({ success: true, path: '/home/u/导出/对话 <1>.txt' });
  await exportFrom('e0000001', 'txt');
  assert.deepEqual(alerts, []);
  assert.equal(await page.textContent('.export-toast'), '✅ 已导出到: /home/u/导出/对话 <1>.txt');
  await page.clock.runFor(3999);
  assert.equal(await page.$eval('.export-toast', (t) => t.classList.contains('fading')), false);
  await page.clock.runFor(1);
  assert.equal(await page.$eval('.export-toast', (t) => t.classList.contains('fading')), true);
  await page.clock.runFor(500);
  assert.equal(await page.locator('.export-toast').count(), 0);
  await page.clock.resume();
});

test('a conversation without messages, or one that is gone, is not sent to the export route', async () => {
  posted.length = 0;
  for (const [id, alert] of [['e0000002', '该会话没有消息可导出'], ['e0000003', '该会话没有消息可导出'], ['deadbeef', '获取会话数据失败']]) {
    alerts.length = 0;
    await exportFrom(id, 'pdf');
    assert.deepEqual(alerts, [alert], id);
  }
  assert.deepEqual(posted, []);
});
