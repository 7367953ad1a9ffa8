// Exports as a person reads them, through the real route: the page builds the document,
// the server asks a stand-in save dialog where to put it and has Chromium print the PDF.
// Each message is rendered as the page renders it, a long one starts on the first page,
// nothing a message holds runs, and the dialog speaks the page's language.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { launchBrowser, openZelkPage } from '../support/browser.mjs';
import { makeHome, startClient, storageDir } from '../support/zelk.mjs';

const run = promisify(execFile);
const CPP = ['#include <vector>', '// Sums the ring', 'int sum(const std::vector<int>& ring) {', '  int total = 0x2A;',
  '  for (int value : ring) total += value;', '  return total;', '}'].join('\n');
const TABLE_AND_CODE = ['## 结果', '', '| 文件 | 行数 |', '|---|--:|', '| `ring_buffer.hpp` | 120 |', '| main.cpp | 45 |', '',
  '```cpp', CPP, '```'].join('\n');
const HOSTILE = ['<script>document.title = "ran"</script>', '<img src=x onerror="document.title = \'ran\'">',
  '[link](javascript:document.title="ran") <b onmouseover="document.title=\'ran\'">b</b>'].join('\n\n');
const LONG = Array.from({ length: 140 }, (_, i) => `Line ${i + 1} of the long report about the ring buffer.`).join('\n\n');
const RECORDS = [
  { id: 'f0000001', timestamp: '2025-03-07T09:05:00', auto_title: 'Ring buffer', messages: [
    { role: 'ai', text: TABLE_AND_CODE, timestamp: '2025-03-07T09:05:00' },
    { role: 'user', text: HOSTILE, timestamp: '2025-03-07T09:06:00' }] },
  { id: 'f0000002', timestamp: '2025-03-06T09:00:00', auto_title: 'Long report', messages: [
    { role: 'ai', text: LONG, timestamp: '2025-03-06T09:00:00' }] },
];

let home;
let folder;
let session;
let browser;
let page;

before(async () => {
  home = await makeHome();
  folder = await mkdtemp(path.join(os.tmpdir(), 'zelk-export-'));
  await writeFile(path.join(storageDir(home), 'sessions.json'), JSON.stringify(RECORDS));
  // The save dialog answers the path the test put in next-path; the file manager is quiet.
  const zenity = path.join(folder, 'zenity');
  await writeFile(zenity, `#!/bin/sh\nprintf '%s\\n' "$@" > '${folder}/zenity.args'\ncat '${folder}/next-path'\n`);
  for (const quiet of ['gdbus', 'xdg-open']) await writeFile(path.join(folder, quiet), '#!/bin/sh\nexit 0\n');
  await Promise.all(['zenity', 'gdbus', 'xdg-open'].map((name) => chmod(path.join(folder, name), 0o755)));
  session = await startClient({ home, env: { PATH: `${folder}:${process.env.PATH}`, DISPLAY: ':99' } });
  browser = await launchBrowser({ locale: 'en-US' });
  page = await openZelkPage(browser, await session.webPort());
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.evaluate(() => I18n.apply('en'));
});

after(async () => {
  await browser?.close();
  await session?.close();
  await rm(home, { recursive: true, force: true });
  await rm(folder, { recursive: true, force: true });
});

// Exports one conversation through the page's menu code and the real route.
async function exportTo(id, format) {
  const target = path.join(folder, `${id}.${format}`);
  await writeFile(path.join(folder, 'next-path'), `${target}\n`);
  await page.evaluate(([i, f]) => ExportMenu.exportSession(i, f), [id, format]);
  await page.waitForFunction((shown) => [...document.querySelectorAll('.export-toast')].some((t) => t.textContent === shown),
    `✅ Exported to: ${target}`);
  const dialog = (await readFile(path.join(folder, 'zenity.args'), 'utf8')).split('\n');
  return { target, dialog };
}

async function pdfText(file, pages = []) {
  return (await run('pdftotext', [...pages, '-layout', file, '-'])).stdout;
}

test('the HTML export renders each message as the page does, in English dialog words, and runs nothing', async () => {
  const { target, dialog } = await exportTo('f0000001', 'html');
  assert.deepEqual([dialog[3], dialog[5], dialog[6]],
    ['--title=Export conversation', '--file-filter=HTML files (*.html) | *.html', '--file-filter=All files (*.*) | *']);

  const view = await browser.context.newPage();
  const errors = [];
  view.on('pageerror', (error) => errors.push(error.message));
  await view.goto(pathToFileURL(target).href);
  const seen = await view.evaluate(() => {
    const code = document.querySelector('.msg pre code.lang-cpp');
    const colours = new Set([...code.querySelectorAll('span')].map((span) => getComputedStyle(span).color));
    return {
      title: document.title, heading: document.querySelector('body > h1').textContent,
      meta: document.querySelector('.meta').textContent, boxes: document.querySelectorAll('body > .msg').length,
      cells: [...document.querySelectorAll('.msg table.md-table td')].map((cell) => cell.textContent),
      code: code.textContent, colours: colours.size, font: getComputedStyle(code).fontFamily,
      copyButtons: document.querySelectorAll('button').length,
      scripts: document.querySelectorAll('script').length,
      handlers: [...document.querySelectorAll('*')].filter((e) => [...e.attributes].some((a) => a.name.startsWith('on'))).length,
      links: [...document.querySelectorAll('a')].map((a) => a.getAttribute('href')),
      userText: document.querySelectorAll('.msg')[1].textContent,
    };
  });
  await view.hover('.msg.user');
  await view.close();
  assert.equal(seen.title, 'Ring buffer');
  assert.equal(seen.heading, 'Ring buffer');
  assert.match(seen.meta, /^导出时间: /);
  assert.equal(seen.boxes, 2);
  assert.deepEqual(seen.cells, ['ring_buffer.hpp', '120', 'main.cpp', '45']);
  assert.equal(seen.code, CPP);
  assert.ok(seen.colours >= 3, `code in ${seen.colours} colours`);
  assert.match(seen.font, /monospace/);
  assert.equal(seen.copyButtons, 0, 'a document without script has no Copy button');
  // The message's markup is text: no element, handler or script link came from it.
  assert.deepEqual([seen.scripts, seen.handlers, seen.links], [0, 0, []]);
  assert.ok(seen.userText.includes('<script>document.title = "ran"</script>'));
  assert.deepEqual(errors, []);
});

test('the PDF export prints the rendered messages, and a long message starts on the first page', async () => {
  const { target, dialog } = await exportTo('f0000001', 'pdf');
  assert.equal(dialog[3], '--title=Export conversation');
  const text = await pdfText(target);
  for (const shown of ['Ring buffer', 'ring_buffer.hpp', 'int sum(const std::vector<int>& ring) {', '<script>document.title = "ran"</script>']) {
    assert.ok(text.includes(shown), `the PDF shows ${shown}`);
  }
  assert.ok(!text.includes('## 结果') && !text.includes('|---|'), 'markdown is rendered, not printed as written');

  const long = await exportTo('f0000002', 'pdf');
  const first = await pdfText(long.target, ['-f', '1', '-l', '1']);
  assert.ok(first.includes('Line 1 of') && first.includes('Line 10 of'), `the first page:\n${first}`);
  assert.ok((await pdfText(long.target)).includes('Line 140 of'));
});
