// Narrow windows: from 480 px wide up the page never scrolls sideways, the composer takes
// the full width, labels stay on one line and the chat sidebar becomes an overlay.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openWaitingReport } from './fixture.mjs';

// Long words, a wide table and a long code line: the usual causes of sideways scrolling.
const WIDE_REPORT = [
  '# Report', '', `path: /${'very-long-directory-name/'.repeat(8)}file.ts`, '',
  `| ${Array.from({ length: 9 }, (_, i) => `column_${i}`).join(' | ')} |`,
  `|${'---|'.repeat(9)}`, `| ${Array.from({ length: 9 }, (_, i) => `value_${i}_long`).join(' | ')} |`, '',
  '```js', `const line = '${'x'.repeat(300)}';`, '```',
].join('\n');

let suite;
let page;

before(async () => {
  suite = await openWaitingReport({ summary: WIDE_REPORT, model_name: 'Claude Sonnet 4' },
    { opening: { model_name: 'Claude Sonnet 4', project_directory: '/home/dev/projects/webapp' } });
  ({ page } = suite);
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
});

after(() => suite?.close());

// What a narrow window must never do: scroll sideways, or squeeze a label into a column.
function measure() {
  const root = document.documentElement;
  // Counts the text's line boxes: a label squeezed into a column has one per character.
  const lines = (element) => {
    if (element.getClientRects().length === 0) return 0;
    const range = document.createRange();
    range.selectNodeContents(element);
    const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top / 4)));
    return tops.size;
  };
  // Labels keep to one line; the shortcut hint, a sentence, may take two.
  const labels = [...document.querySelectorAll('.tab-button, .lang-btn, .sidebar-bottom-btn, .status-text, .auto-close-switch > span, .model-label')];
  const hints = [...document.querySelectorAll('.send-hint')];
  const input = document.querySelector(State.get('currentChatStyle') === 'chat' ? '.chat-input-row' : '#feedback');
  return {
    sideways: Math.max(root.scrollWidth, document.body.scrollWidth) - root.clientWidth,
    wrapped: [...labels.filter((label) => lines(label) > 1), ...hints.filter((hint) => lines(hint) > 2)]
      .map((label) => `${label.className}: ${label.textContent}`),
    inputWidth: input.getBoundingClientRect().width,
    width: root.clientWidth,
  };
}

test('no sideways overflow at 480 x 800 and 800 x 600, in both views and in long languages', async () => {
  for (const lang of ['zh-CN', 'en', 'de', 'vi']) {
    await page.evaluate((l) => I18n.apply(l), lang);
    for (const [width, height] of [[480, 800], [800, 600]]) {
      await page.setViewportSize({ width, height });
      for (const style of ['classic', 'chat']) {
        await page.evaluate((s) => Views.applyChatStyle(s), style);
        await page.waitForSelector(style === 'chat' ? '#chatMessages .chat-bubble.ai table' : '#combinedSummaryContent table');
        const shown = await page.evaluate(measure);
        const where = `${lang} ${width}x${height} ${style}`;
        assert.ok(shown.sideways <= 0, `${where}: scrolls ${shown.sideways}px sideways`);
        assert.deepEqual(shown.wrapped, [], `${where}: labels wrapped`);
        if (width === 480) assert.ok(shown.inputWidth >= shown.width * 0.6, `${where}: input ${shown.inputWidth}px wide`);
      }
    }
  }
  await page.evaluate(() => I18n.apply('zh-CN'));
});

test('in a narrow window the chat sidebar is an overlay the handle opens and closes, without storing it', async () => {
  await page.setViewportSize({ width: 480, height: 800 });
  await page.evaluate(() => Views.applyChatStyle('chat'));
  const sidebarBox = () => page.evaluate(() => document.getElementById('chatSidebar').getBoundingClientRect().toJSON());
  const messagesLeft = () => page.evaluate(() => document.getElementById('chatMessages').getBoundingClientRect().left);
  assert.ok((await sidebarBox()).right <= 0, 'closed at first');
  assert.equal(await page.getAttribute('#sidebarToggleBtn', 'aria-expanded'), 'false');
  const before = await messagesLeft();

  await page.click('#sidebarToggleBtn');
  await page.waitForFunction(() => document.getElementById('chatSidebar').getBoundingClientRect().left === 0);
  assert.equal(await page.getAttribute('#sidebarToggleBtn', 'aria-expanded'), 'true');
  assert.equal(await messagesLeft(), before, 'the chat keeps its width under the overlay');
  assert.equal(await page.isVisible('#chatSidebarList .chat-sidebar-item.current'), true);
  // The chat style's buttons stay in the status bar, open or closed.
  assert.equal(await page.isVisible('.chat-sidebar-bottom .sidebar-lang-btn'), true);

  await page.click('#sidebarToggleBtn');
  await page.waitForFunction(() => document.getElementById('chatSidebar').getBoundingClientRect().right <= 0);
  assert.equal(await page.isVisible('.chat-sidebar-bottom .sidebar-lang-btn'), true);
  assert.equal(await page.evaluate(() => State.get('currentSettings').sidebar_collapsed), false, 'nothing stored');

  // Widened again, the sidebar stands beside the chat as before.
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.waitForFunction(() => document.getElementById('chatSidebar').getBoundingClientRect().left === 0);
  assert.ok(await messagesLeft() >= 260);
  await page.evaluate(() => Views.applyChatStyle('classic'));
});

// A table of the kind agents write: short columns of file names and counts, and one that
// cannot fit. Code names and headers must stay whole; what does not fit scrolls in its box.
const TABLE_REPORT = [
  '| File | Lines | Change |', '|---|---|---|',
  '| `src/ring_buffer.hpp` | 120 | `RingBuffer::push_back` made lock-free |',
  '| `src/net/http_server.cpp` | 48 | `HttpServer::handle_request` |', '',
  `| ${Array.from({ length: 8 }, (_, i) => `Column_${i}`).join(' | ')} |`, `|${'---|'.repeat(8)}`,
  `| ${Array.from({ length: 8 }, (_, i) => `\`identifier_${i}_value\``).join(' | ')} |`, '',
  ...Array.from({ length: 40 }, (_, i) => `Paragraph ${i}: the parser now reads the whole header before it answers.`),
].join('\n\n').replace(/\n\n\|/g, '\n|');

// What a reader of a table sees: code names and headers broken over lines, a table wider
// than its box without a way to scroll it, and the floating buttons over the text.
function tableFaults() {
  const lines = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top / 4))).size;
  };
  const root = State.get('currentChatStyle') === 'chat' ? document.querySelector('#chatMessages .chat-bubble.ai:last-child') : document.getElementById('combinedSummaryContent');
  const faults = [];
  root.querySelectorAll('.md-table :is(th, .md-inline-code)').forEach((element) => {
    if (lines(element) > 1) faults.push(`broken: ${element.textContent}`);
  });
  root.querySelectorAll('.md-table-wrap').forEach((wrap) => {
    const table = wrap.querySelector('table').getBoundingClientRect();
    if (table.width > wrap.clientWidth + 1 && getComputedStyle(wrap).overflowX !== 'auto') faults.push('wide table cannot scroll');
    if (wrap.getBoundingClientRect().right > root.getBoundingClientRect().right + 1) faults.push('table box wider than the report');
  });
  const up = document.getElementById('chatScrollTop');
  if (up.offsetParent) {
    const button = up.getBoundingClientRect();
    root.closest('#chatMessages')?.querySelectorAll('.chat-bubble').forEach((bubble) => {
      const box = bubble.getBoundingClientRect();
      const covers = button.left < box.right && button.right > box.left && button.top < box.bottom && button.bottom > box.top;
      if (covers) faults.push('the up button covers a message');
    });
  }
  return faults;
}

// Scrolled down to the last report's tables, as a reader is, so that the up button shows.
// A reload of the chat list (the status poll may ask for one) drops the added report: it
// is added again.
async function scrollToLastTables() {
  await page.waitForFunction((text) => {
    const list = document.getElementById('chatMessages');
    if (!list.textContent.includes('Paragraph 39')) ChatList.addBubble('ai', text, null, 0);
    list.style.scrollBehavior = 'auto';
    const table = [...list.querySelectorAll('.md-table')].at(-2);
    list.scrollTop = table.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop - 90;
    list.dispatchEvent(new Event('scroll'));
    return document.getElementById('chatScrollTop').offsetParent !== null;
  }, TABLE_REPORT, { polling: 100 });
}

test('narrow windows: tables keep code names and headers whole, scroll in their own box, and the up button covers no text', async () => {
  await page.evaluate((text) => Summary.show(text), TABLE_REPORT);
  const shots = process.env.ZELK_SCREENSHOTS;
  for (const [width, height] of [[800, 700], [480, 800]]) {
    await page.setViewportSize({ width, height });
    for (const style of ['classic', 'chat']) {
      await page.evaluate((s) => Views.applyChatStyle(s), style);
      if (style === 'chat') {
        // The chat view reloads its list first: the report is added once that has ended.
        await page.evaluate(() => ChatList.whenRendered());
        await scrollToLastTables();
      }
      assert.deepEqual(await page.evaluate(tableFaults), [], `${width} ${style}`);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), `${width} ${style}: no sideways page`);
      if (shots) {
        for (const theme of ['#1e1e2e', '#f5f5f5']) {
          await page.evaluate((c) => Theme.applyAutoContrast(c), theme);
          if (style === 'chat') await scrollToLastTables();
          await page.screenshot({ path: `${shots}/tables-${style}-${width}-${theme.slice(1)}.png` });
        }
        await page.evaluate(() => Theme.applyAutoContrast(State.get('currentSettings').bg_color || '#1e1e2e'));
      }
    }
  }
  await page.evaluate(() => Views.applyChatStyle('classic'));
});
