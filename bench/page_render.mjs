// Page rendering in headless Chromium against the real server: the time from navigation
// to the agent's report rendered (in the DOM, and on the next frame), the size of the
// served document, and what a new report does to a long chat list. Targets: report shown
// within 300 ms of navigation; the document under 576 KiB; a new report adds exactly one
// bubble and removes nothing.
//   ZELK_BIN=<built binary> node bench/page_render.mjs [--runs 30] [--bubbles 300]
import os from 'node:os';
import { launchBrowser, openZelkPage } from '../tests/support/browser.mjs';
import { callZelkBack, startClient, submit, waitUntilWaiting } from '../tests/support/zelk.mjs';
import { median, ms, numericOption, percentile, verdict } from './statistics.mjs';

const RUNS = numericOption('runs', 30);
const BUBBLES = numericOption('bubbles', 300);
const WARM_UP = 3;
const RENDER_TARGET_MS = 300;
const SIZE_LIMIT = 576 * 1024;

// A long, realistic report: headings, lists, inline and fenced code, a quote and links.
const SECTION = [
  '## 修改了解析器的错误恢复',
  '',
  '主要改动在 `parser/recover.ts`，现在遇到 **未闭合的括号** 时会跳到下一个语句边界：',
  '',
  '- 新增 `skipToStatementEnd()`，复杂度 O(n)',
  '- 删除了 ~~旧的回溯逻辑~~，它在深层嵌套时会超时',
  '- 补充 12 个单元测试，全部通过',
  '',
  '```ts',
  'export function skipToStatementEnd(tokens: Token[], at: number): number {',
  '  let depth = 0;',
  '  for (let i = at; i < tokens.length; i++) {',
  '    if (tokens[i].kind === "(") depth++;',
  '    else if (tokens[i].kind === ")") depth--;',
  '    else if (depth <= 0 && tokens[i].kind === ";") return i + 1;',
  '  }',
  '  return tokens.length;',
  '}',
  '```',
  '',
  '> 注意：错误信息的行号现在从 1 开始计数。',
  '',
  '1. 运行 `npm test` 验证',
  '2. 查看 [设计说明](https://example.com/design)',
  '',
].join('\n');
const REPORT = `# 本轮工作报告\n\n${Array.from({ length: 12 }, () => SECTION).join('\n---\n')}`;

// Runs in the page before its script: notes when the report first appears, and the frame after.
function watchFirstReport() {
  new MutationObserver((records, observer) => {
    if (!document.querySelector('#combinedSummaryContent .md-content')) return;
    observer.disconnect();
    window.reportInDomAt = performance.now();
    requestAnimationFrame(() => requestAnimationFrame(() => { window.reportPaintedAt = performance.now(); }));
  }).observe(document, { childList: true, subtree: true });
}

async function timeNavigation(browser, port) {
  const page = await openZelkPage(browser, port, { init: watchFirstReport });
  await page.waitForFunction(() => window.reportPaintedAt !== undefined);
  const times = await page.evaluate(() => [window.reportInDomAt, window.reportPaintedAt]);
  await page.close();
  return times;
}

// What the page's scripts keep after showing the report, once garbage is collected.
async function measureHeap(browser, port) {
  const page = await openZelkPage(browser, port);
  await page.waitForSelector('#combinedSummaryContent .md-content');
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('HeapProfiler.collectGarbage');
  const { usedSize } = await devtools.send('Runtime.getHeapUsage');
  await page.close();
  return usedSize / 1024;
}

// A real report pushed to a page whose chat list already holds many bubbles.
async function measureAppend(session, browser, port) {
  const page = await openZelkPage(browser, port);
  await page.evaluate(() => Views.applyChatStyle('chat'));
  await page.waitForFunction(() => document.querySelectorAll('#chatMessages .chat-bubble').length > 0);
  await page.evaluate((count) => {
    for (let i = 0; i < count; i++) ChatList.addBubble(i % 2 ? 'user' : 'ai', `第 ${i} 条消息，含 **粗体** 与 \`code\``, null, 0);
    window.listChanges = { added: 0, removed: 0 };
    new MutationObserver((records) => records.forEach((record) => {
      window.listChanges.added += record.addedNodes.length;
      window.listChanges.removed += record.removedNodes.length;
    })).observe(document.getElementById('chatMessages'), { childList: true });
    const handle = PushChannel.handleMessage;
    PushChannel.handleMessage = (message) => {
      const started = performance.now();
      handle(message);
      if (message.type === 'new_session') window.handledInMs = performance.now() - started;
    };
  }, BUBBLES);
  const before = await page.locator('#chatMessages .chat-bubble').count();
  await submit(port, { feedback: '继续' });
  const next = callZelkBack(session.client, { summary: REPORT });
  await page.waitForFunction(() => window.handledInMs !== undefined);
  const outcome = await page.evaluate(() => ({ ...window.listChanges, handledInMs: window.handledInMs }));
  outcome.before = before;
  await waitUntilWaiting(port);
  await page.close();
  return { outcome, next };
}

const session = await startClient();
const browser = await launchBrowser();
let call;
try {
  const opening = callZelkBack(session.client, { summary: '准备就绪' });
  const port = await session.webPort();
  await waitUntilWaiting(port);
  await submit(port, { feedback: '开始' });
  await opening;
  call = callZelkBack(session.client, { summary: REPORT });
  await waitUntilWaiting(port);

  const served = Buffer.byteLength(await (await fetch(`http://127.0.0.1:${port}/`)).text());
  const inDom = [];
  const painted = [];
  for (let i = 0; i < WARM_UP + RUNS; i += 1) {
    const [dom, paint] = await timeNavigation(browser, port);
    if (i >= WARM_UP) { inDom.push(dom); painted.push(paint); }
  }
  const heapKiB = await measureHeap(browser, port);
  const append = await measureAppend(session, browser, port);
  call = append.next;

  console.log(`page rendering in headless Chromium: navigation → report of ${(REPORT.length / 1024).toFixed(1)} KiB`
    + ` rendered; ${RUNS} navigations after ${WARM_UP} warm-up ones; load average ${os.loadavg().map((v) => v.toFixed(2)).join(' ')}`);
  console.log(`  report in the DOM      median ${ms(median(inDom)).padStart(9)}   p95 ${ms(percentile(inDom, 0.95)).padStart(9)}`);
  console.log(`  report on screen       median ${ms(median(painted)).padStart(9)}   p95 ${ms(percentile(painted, 0.95)).padStart(9)}`
    + `   (target < ${RENDER_TARGET_MS} ms): ${verdict(percentile(painted, 0.95) < RENDER_TARGET_MS)}`);
  console.log(`  served document        ${(served / 1024).toFixed(1)} KiB with the report filled in`
    + ` (target < ${SIZE_LIMIT / 1024} KiB): ${verdict(served < SIZE_LIMIT)}`);
  console.log(`  JavaScript heap        ${heapKiB.toFixed(0)} KiB used with the report shown, after garbage collection`);
  const { added, removed, handledInMs, before } = append.outcome;
  console.log(`  new report, ${before} bubbles listed: ${added} added, ${removed} removed, handled in ${ms(handledInMs)}`
    + ` (target: 1 added, 0 removed): ${verdict(added === 1 && removed === 0)}`);
} finally {
  await submit(await session.webPort(), { feedback: '结束' }).catch(() => {});
  await call?.catch(() => {});
  await browser.close();
  await session.close();
}
