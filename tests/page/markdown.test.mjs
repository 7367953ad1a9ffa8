// The page's markdown renderer, step by step, and the guarantee around it: whatever an
// agent writes in a report, the page shows it as text and never runs it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startClient, submit } from '../support/zelk.mjs';
import { openConversation, report } from './fixture.mjs';
import { chooseChatStyle, launchBrowser, openZelkPage } from '../support/browser.mjs';

const wrap = (html) => `<div class="md-content"><p class="md-p">${html}</p></div>`;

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

let session;
let browser;
let page;
let port;
let waiting;

before(async () => {
  session = await startClient();
  port = await openConversation(session);
  waiting = (await report(session, { summary: HOSTILE_REPORT }, port)).answered;
  browser = await launchBrowser();
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  page = await openZelkPage(browser, port);
});

after(async () => {
  await submit(port, { feedback: '好' }).catch(() => {});
  await waiting?.catch(() => {});
  await browser?.close();
  await session?.close();
});

test('the renderer follows its steps, in order, over the whole text', async () => {
  const cases = [
    ['empty text', '', ''],
    ['two hyphen items make one list', '- a\n- b',
      wrap('<ul class="md-ul"><li class="md-li">a</li><li class="md-li">b</li></ul>')],
    ['star items become emphasis across the line break, no list', '* a\n* b', wrap('<em> a<br></em> b')],
    ['inline code is not protected from emphasis', '`*x*`', wrap('<code class="md-inline-code"><em>x</em></code>')],
    ['markup in the text is shown literally', '<b>x</b> & y', wrap('&lt;b&gt;x&lt;/b&gt; &amp; y')],
    ['a greater-than line is a quote', '> note', wrap('<blockquote class="md-blockquote">note</blockquote>')],
    ['three hyphens are a rule', 'a\n---\nb', wrap('a<hr class="md-hr"><br>b')],
    ['numbered lines make one ordered list', '1. a\n2. b',
      wrap('<ol class="md-ol"><li class="md-oli">a</li><li class="md-oli">b</li></ol>')],
    ['a fenced block with a language', '```python\nprint(1)\n```',
      wrap('<pre class="md-code-block"><span class="code-lang-label">PYTHON</span><span class="code-copy-btn">Copy</span>' +
        '<code class="lang-python">print(1)</code></pre>')],
    ['a fenced block without a language, trimmed', '```\n  a  \n```',
      wrap('<pre class="md-code-block"><span class="code-copy-btn">Copy</span><code class="lang-text">a</code></pre>')],
    ['headings lose the line breaks after them', '# A\n## B\n### C',
      wrap('<h1 class="md-h1">A</h1><h2 class="md-h2">B</h2><h3 class="md-h3">C</h3>')],
    ['bold, strike-through and paragraphs', '**b** __c__ ~~d~~\n\ne',
      wrap('<strong>b</strong> <strong>c</strong> <del>d</del></p><p class="md-p">e')],
    ['Windows line breaks count as line breaks', 'a\r\nb', wrap('a<br>b')],
  ];
  const rendered = await page.evaluate((inputs) => inputs.map((text) => Markdown.render(text)), cases.map((c) => c[1]));
  cases.forEach(([name, , expected], i) => assert.equal(rendered[i], expected, name));
});

test('a link keeps its address whole, quotes included, and opens without an opener', async () => {
  const link = await page.evaluate(() => {
    const holder = document.createElement('div');
    holder.innerHTML = Markdown.render('[a](http://x/"y) after');
    const anchor = holder.querySelector('a');
    return { href: anchor.getAttribute('href'), text: anchor.textContent, target: anchor.target, rel: anchor.rel,
      attributes: anchor.getAttributeNames(), rest: holder.textContent };
  });
  assert.deepEqual(link, {
    href: 'http://x/"y', text: 'a', target: '_blank', rel: 'noopener noreferrer',
    attributes: ['class', 'href', 'target', 'rel'], rest: 'a after',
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
    ['quoted', 'https://example.com/a"onmouseover="window.zelkPwned=8'],
    ['web', 'https://example.com/docs'],
    ['mail', 'mailto:dev@example.com'],
    ['relative', 'docs/readme.md'],
  ];
  const inert = ['[plain](javascript:window.zelkPwned=1)', '[mixed](JaVaScRiPt:window.zelkPwned=2)',
    '[encoded](&#106;avascript:window.zelkPwned=5)', '[vb](vbscript:msgbox)',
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

test('copy buttons put the source on the clipboard and confirm', async () => {
  await page.evaluate(() => Summary.show('```js\nconst a = 1;\nconst b = 2;\n```'));
  await page.click('#combinedSummaryContent .code-copy-btn');
  await page.waitForFunction(() => document.querySelector('#combinedSummaryContent .code-copy-btn').textContent === '\u2713 Copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'const a = 1;\nconst b = 2;');
  await page.waitForFunction(() => document.querySelector('#combinedSummaryContent .code-copy-btn').textContent === 'Copy');

  await chooseChatStyle(page, 'chat');
  const source = '**粗体** 与 `代码`';
  await page.evaluate((text) => ChatList.addBubble('ai', text, null, 0), source);
  const button = page.locator('#chatMessages .chat-bubble:last-child .msg-action-btn');
  await button.click();
  await page.waitForFunction(() => document.querySelector('#chatMessages .chat-bubble:last-child .msg-action-btn.copied')?.textContent === '已复制');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), source);
  assert.equal(await page.textContent('#chatMessages .chat-bubble:last-child .action-time'), '');
});
