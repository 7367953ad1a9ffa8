// The search boxes over the chat sidebar and the history panel, on a store the test writes:
// typing narrows both lists through the web service (once typing pauses), "no match" is
// shown and read out, Escape or an empty box brings the whole list back, long results page
// in as the list scrolls, and the texts follow the page's language.
import assert from 'node:assert/strict';
import { rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { launchBrowser, openZelkPage } from '../support/browser.mjs';
import { makeHome, startClient, storageDir, submit } from '../support/zelk.mjs';
import { openConversation, report } from './fixture.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const SPECIAL = [  // newest first
  { id: 'b0000001', timestamp: '2025-03-07T09:05:00', status: 'completed', custom_title: 'Parser crash', auto_title: 'x',
    summary: 'The build fails', messages: [{ role: 'ai', text: 'The build fails' }, { role: 'user', text: 'look again' }] },
  { id: 'b0000002', timestamp: '2025-03-06T09:05:00', status: 'completed', auto_title: '配置文件错误', summary: '修复了配置',
    messages: [] },
  { id: 'b0000003', timestamp: '2025-03-05T09:05:00', status: 'completed', auto_title: 'Réglage', summary: 'rapport',
    messages: [{ role: 'ai', text: 'rapport' }, { role: 'user', text: "C'est à l'ÉCOLE" }] },
];
const FILLERS = Array.from({ length: 130 }, (_, i) => ({
  id: `e${String(i).padStart(7, '0')}`, timestamp: '2025-01-01T08:00:00', status: 'completed', auto_title: `filler ${i}`, summary: 'plain',
}));

let session;
let port;
let browser;
let page;
let waiting;
const searches = [];

before(async () => {
  const home = await makeHome();
  await writeFile(path.join(storageDir(home), 'sessions.json'),
    JSON.stringify([...FILLERS.slice().reverse(), ...SPECIAL.slice().reverse()], null, 2));
  session = await startClient({ home });
  session.ownHome = home;
  port = await openConversation(session, { summary: 'ready' });
  waiting = (await report(session, { summary: 'waiting report' }, port)).answered;
  browser = await launchBrowser({ viewport: { width: 1200, height: 800 } });
  page = await openZelkPage(browser, port);
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.pathname === '/api/session-search') searches.push(url.searchParams.get('q'));
  });
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.evaluate(() => { I18n.apply('en'); Views.applyChatStyle('chat'); });
  await page.waitForSelector('.chat-sidebar-entry[data-session-id="b0000001"]');
});

after(async () => {
  await submit(port, { feedback: 'ok' }).catch(() => {});
  await waiting?.catch(() => {});
  await browser?.close();
  await session?.close();
  await rm(session.ownHome, { recursive: true, force: true });
});

const sidebarIds = () => page.$$eval('#chatSidebarList .chat-sidebar-entry', (entries) => entries.map((entry) => entry.dataset.sessionId));
const historyTitles = () => page.$$eval('#historyList .history-item-title', (titles) => titles.map((title) => title.textContent));

async function sidebarShows(ids) {
  await page.waitForFunction((expected) => JSON.stringify([...document.querySelectorAll('#chatSidebarList .chat-sidebar-entry')]
    .map((entry) => entry.dataset.sessionId)) === expected, JSON.stringify(ids));
}

test('typing into the sidebar box narrows the list once typing pauses, in any case and script', async () => {
  const box = page.getByRole('searchbox', { name: 'Search conversations' }).first();
  assert.equal(await box.getAttribute('placeholder'), 'Search titles and text');
  // Reached from the keyboard: the control before it in the sidebar is the clear-history button.
  await page.focus('.sidebar-clear-history');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'chatSidebarSearch');

  searches.length = 0;
  await page.keyboard.type('PARSER', { delay: 20 });
  await sidebarShows(['b0000001']);
  assert.deepEqual(searches, ['PARSER'], 'one search for the whole word');
  const status = page.locator('#chatSidebarSearchStatus');
  assert.equal(await status.getAttribute('role'), 'status');
  assert.equal(await status.textContent(), '1 found');
  // The current conversation's entry stays, above the matches.
  assert.equal(await page.locator('#chatSidebarList .chat-sidebar-item.current').count(), 1);

  for (const [text, ids] of [['配置', ['b0000002']], ['école', ['b0000003']], ['LOOK again', ['b0000001']]]) {
    await box.fill('');
    await page.keyboard.insertText(text);
    await sidebarShows(ids);
  }

  await page.keyboard.press('Escape');
  assert.equal(await box.inputValue(), '');
  await page.waitForFunction(() => document.querySelectorAll('#chatSidebarList .chat-sidebar-entry').length === 100);
  assert.equal(await status.isHidden(), true);
  assert.ok((await sidebarIds()).includes('b0000001'));
});

test('no match is shown in the list and read out; paging goes on within the matches', async () => {
  const box = page.locator('#chatSidebarSearch');
  await box.fill('nothing like this');
  await page.waitForSelector('#chatSidebarList .session-search-empty');
  assert.equal(await page.textContent('#chatSidebarList .session-search-empty'), 'No match');
  assert.equal(await page.textContent('#chatSidebarSearchStatus'), 'No match');
  assert.deepEqual(await sidebarIds(), []);

  await box.fill('FILLER');
  await page.waitForFunction(() => document.querySelectorAll('#chatSidebarList .chat-sidebar-entry').length === 100);
  assert.equal(await page.textContent('#chatSidebarSearchStatus'), '130 found');
  assert.equal(await page.locator('#chatSidebarList .session-search-empty').count(), 0);
  await page.evaluate(() => { const list = Dom.byId('chatSidebarList'); list.scrollTop = list.scrollHeight; });
  await page.waitForFunction(() => document.querySelectorAll('#chatSidebarList .chat-sidebar-entry').length === 130);
  const ids = await sidebarIds();
  assert.ok(ids.every((id) => id.startsWith('e')));
  assert.equal(new Set(ids).size, 130);

  await box.fill('');  // emptied: the whole list at once, from its top
  await page.waitForFunction(() => document.querySelectorAll('#chatSidebarList .chat-sidebar-entry').length === 100);
  assert.ok((await sidebarIds()).includes('b0000001'));
  assert.equal(await page.evaluate(() => Dom.byId('chatSidebarList').scrollTop), 0);
  // Nothing more is fetched until the user scrolls.
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#chatSidebarList .chat-sidebar-entry').length), 100);
});

test('the history panel box searches the same list and shows no match in its own words', async () => {
  await page.evaluate(() => Views.applyChatStyle('classic'));
  await page.click('.tab-button[data-i18n="tab_history"]');
  await page.waitForSelector('#historyPanel.visible');
  const box = page.getByRole('searchbox', { name: 'Search conversations' }).filter({ visible: true });
  assert.equal(await box.count(), 1);
  assert.equal(await box.getAttribute('id'), 'historySearch');
  await box.click();
  await page.keyboard.type('réglage');
  await page.waitForFunction(() => document.querySelectorAll('#historyList .history-item').length === 1);
  assert.deepEqual(await historyTitles(), ['Réglage']);
  assert.equal(await page.inputValue('#chatSidebarSearch'), 'réglage', 'one text in both boxes');

  await box.fill('zzz');
  await page.waitForSelector('#historyList .history-empty');
  assert.equal(await page.textContent('#historyList .history-empty'), 'No match');

  // Escape first empties the box, and the panel stays open; a second Escape is the panel's.
  await box.focus();
  await page.keyboard.press('Escape');
  assert.equal(await box.inputValue(), '');
  await page.waitForFunction(() => document.querySelectorAll('#historyList .history-item').length === 100);
  assert.equal(await page.locator('#historyPanel.visible').count(), 1);
  await page.click('#historyPanel .history-close');
});

// The serious and critical findings of axe, once transitions have ended.
async function axeFindings() {
  await page.waitForTimeout(350);
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: AXE });
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations);
  return violations.filter((v) => ['serious', 'critical'].includes(v.impact))
    .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
}

test('axe finds no serious fault in the searched and the unmatched lists, dark and light', async () => {
  for (const colour of ['#1e1e2e', '#f5f5fa']) {
    await page.evaluate((c) => { Theme.applyAutoContrast(c); Views.applyChatStyle('chat'); }, colour);
    for (const text of ['parser', 'nothing like this']) {
      await page.fill('#chatSidebarSearch', text);
      await page.waitForFunction(() => document.querySelector('#chatSidebarSearchStatus').textContent !== '');
      assert.deepEqual(await axeFindings(), [], `${colour} sidebar "${text}"`);
    }
    await page.evaluate(() => Views.applyChatStyle('classic'));
    await page.click('.tab-button[data-i18n="tab_history"]');
    await page.waitForSelector('#historyPanel.visible');
    assert.deepEqual(await axeFindings(), [], `${colour} history panel, no match`);
    await page.fill('#historySearch', '');
    await page.click('#historyPanel .history-close');
  }
  await page.evaluate(() => { Theme.applyAutoContrast('#1e1e2e'); Views.applyChatStyle('chat'); });
});

test('the box and its state follow the language', async () => {
  await page.evaluate(() => { Views.applyChatStyle('chat'); I18n.apply('de'); });
  const box = page.locator('#chatSidebarSearch');
  assert.equal(await box.getAttribute('aria-label'), 'Gespräche durchsuchen');
  assert.equal(await box.getAttribute('placeholder'), 'Titel und Text durchsuchen');
  await box.fill('nothing like this');
  await page.waitForSelector('#chatSidebarList .session-search-empty');
  assert.equal(await page.textContent('#chatSidebarSearchStatus'), 'Kein Treffer');
  await page.evaluate(() => I18n.apply('ja'));
  assert.equal(await page.textContent('#chatSidebarList .session-search-empty'), '一致する会話はありません');
  assert.equal(await box.getAttribute('placeholder'), 'タイトルと本文を検索');
  await box.fill('');
  await page.evaluate(() => I18n.apply('en'));
});
