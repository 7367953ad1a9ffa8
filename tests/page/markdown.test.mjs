// The page's markdown renderer, step by step, and the guarantee around it: whatever an
// agent writes in a report, the page shows it as text and never runs it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openWaitingReport } from './fixture.mjs';
import { chooseChatStyle } from '../support/browser.mjs';

const HOSTILE_REPORT = [
  '## 报告',
  '[plain](javascript:window.zelkPwned=1)',
  '[mixed](JaVaScRiPt:window.zelkPwned=2)',
  '[spaced](  javascript:window.zelkPwned=3)',
  '[tabbed](java\tscript:window.zelkPwned=4)',
  '[encoded](&#106;avascript:window.zelkPwned=5)',
  '[data](data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==)',
  '[vb](vbscript:msgbox)',
  '<img src=x onerror="window.zelkPwned=6">',
  '<script>window.zelkPwned=7</script>',
  '[quoted](https://example.com/a"onmouseover="window.zelkPwned=8)',
  '[web](https://example.com/docs)',
  '[mail](mailto:dev@example.com)',
  '[relative](docs/readme.md)',
  "it's {{SESSION_ID}} \\ done",
].join('\n');

let suite;
let page;

before(async () => {
  suite = await openWaitingReport({ summary: HOSTILE_REPORT }, { permissions: ['clipboard-read', 'clipboard-write'] });
  ({ page } = suite);
});

after(() => suite?.close());

// Each case: a report, and what must be found in its rendering. `code` lists the exact text
// of each code element, `tags` the elements that must (count) or must not (0) appear.
const CASES = [
  ['fenced code keeps every character and makes no markup',
    '```sh\n# install deps\n- x\nrefresh_token = 3600 * 24 * 7\n__init__ | a | b |\n\n  indented *not em*\n```',
    { code: ['# install deps\n- x\nrefresh_token = 3600 * 24 * 7\n__init__ | a | b |\n\n  indented *not em*'],
      tags: { 'pre.md-code-block': 1, 'pre h1, pre li, pre em, pre strong, pre table': 0, 'code.lang-sh': 1 },
      label: 'SH' }],
  ['inline code is untouched, and so are words with underscores and products',
    'Set `refresh_token` to `3600 * 24 * 7`; refresh_token and snake_case_name stay, 3600 * 24 * 7 too.',
    { code: ['refresh_token', '3600 * 24 * 7'], text: 'Set refresh_token to 3600 * 24 * 7; refresh_token and snake_case_name stay, 3600 * 24 * 7 too.',
      tags: { 'code.md-inline-code': 2, em: 0, strong: 0 } }],
  ['a table', '| name | value |\n|---|--:|\n| a_b | 1 |\n| `c\\|d` | 2 |',
    { tags: { '.md-table-wrap > table.md-table': 1, 'th': 2, 'tbody tr': 2, 'td': 4 }, code: ['c|d'] }],
  ['nested lists keep their levels and kinds',
    '- one\n  - one.a\n  - one.b\n    1. deep\n- two',
    { tags: { 'ul.md-ul > li.md-li > ul.md-ul > li.md-li': 2, 'ul.md-ul ul.md-ul li.md-li > ol.md-ol > li.md-oli': 1, 'ul.md-ul': 2 } }],
  ['task lists, strike-through and an autolink',
    '- [x] done\n- [ ] open\n\n~~gone~~ see https://example.com/a_b',
    { tags: { 'li.md-task input[type=checkbox][disabled]': 2, 'input:checked': 1, 's, del': 1, 'a.md-link[href="https://example.com/a_b"]': 1 } }],
  ['headings, a quote and a rule', '# A\n## B\n### C\n\n> note\n\n---',
    { tags: { 'h1.md-h1': 1, 'h2.md-h2': 1, 'h3.md-h3': 1, 'blockquote.md-blockquote': 1, 'hr.md-hr': 1 } }],
  ['raw HTML stays text', '<b>x</b> & <img src=x onerror=alert(1)>\n\n<div>block</div>',
    { text: '<b>x</b> & <img src=x onerror=alert(1)>\n<div>block</div>', tags: { 'b, img, .md-content div': 0 } }],
  ['hostile link schemes make no link; safe ones do',
    '[js](javascript:alert(1)) [vb](vbscript:msgbox) [data](data:text/html,x) [ok](https://example.com) [rel](docs/a.md)',
    { tags: { a: 2, 'a.md-link[target=_blank][rel="noopener noreferrer"]': 2 }, links: ['https://example.com', 'docs/a.md'] }],
  ['autolinks as on GitHub: trailing punctuation and an unbalanced bracket stay outside',
    'See https://example.com/a_b. (www.example.com/x), https://e.com/f_(g)! ftp://x.y dev@example.com',
    { tags: { a: 3 }, links: ['https://example.com/a_b', 'http://www.example.com/x', 'https://e.com/f_(g)'] }],
  ['a single line break stays a line break', 'first\nsecond', { tags: { 'p.md-p br': 1 } }],
];

// Runs before any test renders a named code block: the report this page opened with has none.
test('the highlighter is loaded at the first code block that names a language, and only once', async () => {
  const loadsAfterEach = await page.evaluate(() => {
    const load = window.loadHighlightJs;
    let loads = 0;
    window.loadHighlightJs = () => { loads += 1; return load(); };
    const counts = ['plain *text*', '```\nunnamed\n```', '    indented code', '```cpp\nint x = 1;\n```', '```diff\n+a\n```']
      .map((source) => { Markdown.render(source); return loads; });
    window.loadHighlightJs = load;
    return counts;
  });
  assert.deepEqual(loadsAfterEach, [0, 0, 0, 1, 1]);
});

test('reports render faithfully: code untouched, GitHub tables and lists, no markup from the text', async () => {
  const rendered = await page.evaluate((cases) => cases.map(([, source, expected]) => {
    const holder = document.createElement('div');
    holder.innerHTML = Markdown.render(source);
    const counts = Object.fromEntries(Object.keys(expected.tags || {}).map((selector) =>
      [selector, holder.querySelectorAll(selector).length]));
    return {
      wrapped: holder.firstElementChild?.className,
      counts,
      code: [...holder.querySelectorAll('code')].map((code) => code.textContent),
      text: holder.firstElementChild?.textContent,
      label: holder.querySelector('.code-lang-label')?.textContent,
      links: [...holder.querySelectorAll('a')].map((a) => a.getAttribute('href')),
    };
  }), CASES);
  CASES.forEach(([name, , expected], i) => {
    const got = rendered[i];
    assert.equal(got.wrapped, 'md-content', name);
    assert.deepEqual(got.counts, expected.tags || {}, name);
    if (expected.code) assert.deepEqual(got.code, expected.code, name);
    if (expected.text) assert.equal(got.text, expected.text, name);
    if (expected.label) assert.equal(got.label, expected.label, name);
    if (expected.links) assert.deepEqual(got.links, expected.links, name);
  });
  assert.equal(await page.evaluate(() => Markdown.render('')), '');
});

test('a link address is encoded, never able to end its attribute, and opens without an opener', async () => {
  const link = await page.evaluate(() => {
    const holder = document.createElement('div');
    holder.innerHTML = Markdown.render('[a](http://x/"y) after');
    const anchor = holder.querySelector('a');
    return { href: anchor.getAttribute('href'), text: anchor.textContent, target: anchor.target, rel: anchor.rel,
      attributes: anchor.getAttributeNames().sort(), rest: holder.textContent };
  });
  assert.deepEqual(link, {
    href: 'http://x/%22y', text: 'a', target: '_blank', rel: 'noopener noreferrer',
    attributes: ['class', 'href', 'rel', 'target'], rest: 'a after',
  });
});

async function inspectRendered(container) {
  return page.evaluate((selector) => {
    const root = document.querySelector(selector);
    const withHandlers = [...root.querySelectorAll('*')]
      .filter((element) => element.getAttributeNames().some((name) => name.startsWith('on')));
    return {
      links: [...root.querySelectorAll('a')].map((a) => [a.textContent, a.getAttribute('href')]),
      scripts: root.querySelectorAll('script, img, iframe, object, embed').length,
      withHandlers: withHandlers.length,
      text: root.textContent,
    };
  }, container);
}

test('a hostile report renders as text in both views and runs nothing', async () => {
  const expectedLinks = [
    ['quoted', 'https://example.com/a%22onmouseover=%22window.zelkPwned=8'],
    ['web', 'https://example.com/docs'],
    ['mail', 'mailto:dev@example.com'],
    ['relative', 'docs/readme.md'],
  ];
  const inert = ['[plain](javascript:window.zelkPwned=1)', '[mixed](JaVaScRiPt:window.zelkPwned=2)',
    '[encoded](javascript:window.zelkPwned=5)', '[vb](vbscript:msgbox)', '[spaced](  javascript:window.zelkPwned=3)',
    '[data](data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==)',
    '<img src=x onerror="window.zelkPwned=6">', '<script>window.zelkPwned=7</script>',
    "it's {{SESSION_ID}} \\ done"];

  await page.waitForSelector('#combinedSummaryContent h2');
  const classic = await inspectRendered('#combinedSummaryContent');
  assert.deepEqual(classic.links, expectedLinks);
  assert.equal(classic.scripts, 0);
  assert.equal(classic.withHandlers, 0);
  for (const source of inert) assert.ok(classic.text.includes(source), `shown as text: ${source}`);

  // Clicking where the script link would be, and hovering the quoted link, does nothing.
  await page.getByText('[plain](javascript:window.zelkPwned=1)').click();
  await page.hover('#combinedSummaryContent a >> text=quoted');

  await chooseChatStyle(page, 'chat');
  await page.waitForSelector('#chatMessages .chat-bubble.ai:last-child h2');
  const chat = await inspectRendered('#chatMessages .chat-bubble.ai:last-child');
  assert.deepEqual(chat.links, expectedLinks);
  assert.equal(chat.scripts + chat.withHandlers, 0);

  assert.equal(await page.evaluate(() => window.zelkPwned), undefined);
  assert.deepEqual(page.pageErrors, []);
  await chooseChatStyle(page, 'classic');
});

test('copy buttons put the exact source on the clipboard and confirm', async () => {
  // A long block with markdown look-alikes and blank lines: all of it, as written, is copied.
  const code = ['# install deps', '', '- x', ...Array.from({ length: 60 }, (_, i) => `line_${i} = ${i} * 2  # **not bold**`),
    '', '    indented', '| a | b |'].join('\n');
  await page.evaluate((text) => Summary.show(`Before\n\n\`\`\`python\n${text}\n\`\`\`\n\nAfter`), code);
  const copyButton = '#combinedSummaryContent .code-copy-btn';
  assert.equal(await page.textContent(copyButton), '复制');
  await page.click(copyButton);
  await page.waitForFunction((s) => document.querySelector(s).textContent === '\u2713 已复制', copyButton);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), code);
  await page.waitForFunction((s) => document.querySelector(s).textContent === '复制', copyButton);
  // The label follows the language, also on blocks rendered before the change.
  await page.evaluate(() => I18n.apply('en'));
  assert.equal(await page.textContent(copyButton), 'Copy');
  await page.evaluate(() => I18n.apply('zh-CN'));

  await chooseChatStyle(page, 'chat');
  const source = '**粗体** 与 `代码`';
  await page.evaluate((text) => ChatList.addBubble('ai', text, null, 0), source);
  const button = page.locator('#chatMessages .chat-bubble:last-child .msg-action-btn');
  await button.click();
  await page.waitForFunction(() => document.querySelector('#chatMessages .chat-bubble:last-child .msg-action-btn.copied')?.textContent === '已复制');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), source);
  assert.equal(await page.textContent('#chatMessages .chat-bubble:last-child .action-time'), '');
});
