// Syntax colours in code blocks: taken from the block's named language only, in the
// theme's colours with enough contrast, and with the code's text, its copy and what a
// screen reader reads exactly as written.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { axeFindings, openWaitingReport } from './fixture.mjs';

const CPP = [
  '#include <vector>',
  '// Sums the ring; "<b>" & \'x\' stay text',
  'template <typename T>',
  'int sum(const std::vector<T>& ring) {',
  '  int total = 0x2A;  /* start */',
  '  for (auto value : ring) total += static_cast<int>(value);',
  '  return total;',
  '}',
].join('\n');
const DIFF = ['--- a/ring.cpp', '+++ b/ring.cpp', '@@ -1,2 +1,2 @@', '-int total = 0;', '+int total = 0x2A;', ' return total;'].join('\n');
const UNKNOWN = 'fn main() <- not a language we carry {}';
const UNNAMED = 'int x = 1; // no language named';
const REPORT = ['# 报告', '```cpp', CPP, '```', '```diff', DIFF, '```', '```zelkish', UNKNOWN, '```', '```', UNNAMED, '```'].join('\n');
const THEMES = [['dark', '#1e1e2e'], ['light', '#f5f5f5'], ['black', '#000000']];

let suite;
let page;

before(async () => {
  suite = await openWaitingReport({ summary: REPORT }, { permissions: ['clipboard-read', 'clipboard-write'] });
  ({ page } = suite);
  await page.waitForSelector('#combinedSummaryContent pre code.lang-cpp');
});

after(() => suite?.close());

// Per code block: its text, how many elements it holds, and the distinct colours its
// characters are drawn in.
function inspectBlocks() {
  return page.$$eval('#combinedSummaryContent pre.md-code-block code', (codes) => codes.map((code) => {
    const colours = new Set([code, ...code.querySelectorAll('*')]
      .filter((element) => [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim()))
      .map((element) => getComputedStyle(element).color));
    const lines = (name) => [...code.querySelectorAll(`.hljs-${name}`)].map((span) => [span.textContent, getComputedStyle(span).color]);
    return { lang: code.className, text: code.textContent, elements: code.querySelectorAll('*').length,
      colours: [...colours], added: lines('addition'), removed: lines('deletion'), base: getComputedStyle(code).color };
  }));
}

test('C++ shows at least three colours in each theme, diff lines their sign, and axe finds no fault', async () => {
  for (const [name, colour] of THEMES) {
    await page.evaluate((c) => Theme.applyAutoContrast(c), colour);
    const [cpp, diff, unknown, unnamed] = await inspectBlocks();
    assert.equal(cpp.lang, 'lang-cpp');
    assert.ok(cpp.colours.length >= 3, `${name}: C++ in ${cpp.colours.length} colours: ${cpp.colours}`);
    assert.deepEqual(diff.added.map(([text]) => text), ['+int total = 0x2A;']);
    assert.deepEqual(diff.removed.map(([text]) => text), ['-int total = 0;']);
    const [added, removed] = [diff.added[0][1], diff.removed[0][1]];
    assert.ok(added !== removed && added !== diff.base && removed !== diff.base, `${name}: + ${added}, - ${removed}, text ${diff.base}`);
    // Nothing is guessed: a language we do not carry, or none, stays plain text.
    for (const plain of [unknown, unnamed]) assert.equal(plain.elements, 0, `${name}: ${plain.lang} is plain`);
    assert.deepEqual(await axeFindings(page, '#combinedSummaryContent'), [], `${name} theme`);
  }
  await page.evaluate(() => Theme.applyAutoContrast('#1e1e2e'));
});

test('the coloured code keeps its text, its copy and what a screen reader reads', async () => {
  const [cpp, diff, unknown, unnamed] = await inspectBlocks();
  assert.deepEqual([cpp.text, diff.text, unknown.text, unnamed.text], [CPP, DIFF, UNKNOWN, UNNAMED]);
  assert.ok(cpp.elements > 10, 'the C++ block is coloured');

  const block = page.locator('#combinedSummaryContent pre.md-code-block').first();
  await block.locator('.code-copy-btn').click();
  await page.waitForFunction(() => document.querySelector('#combinedSummaryContent .code-copy-btn').textContent === '\u2713 已复制');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), CPP);

  // The accessibility tree holds the code's lines as written, with no roles or names
  // added by the colouring: the same as the block gives without colours.
  const read = await block.locator('code').ariaSnapshot();
  await page.evaluate((source) => {
    const code = document.querySelector('#combinedSummaryContent pre.md-code-block code');
    code.dataset.coloured = code.innerHTML;
    code.textContent = source;
  }, CPP);
  const plain = await block.locator('code').ariaSnapshot();
  await page.evaluate(() => {
    const code = document.querySelector('#combinedSummaryContent pre.md-code-block code');
    code.innerHTML = code.dataset.coloured;
  });
  assert.equal(read, plain);
  assert.deepEqual(page.pageErrors, []);
});
