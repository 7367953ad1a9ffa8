// Keyboard and screen-reader use: axe-core finds no serious or critical fault in any
// view or state, the language list works from the keyboard, and the controls the page
// builds (copy buttons, sidebar entries, thumbnails) are named, focusable buttons.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startClient, submit } from '../support/zelk.mjs';
import { launchBrowser, openZelkPage } from '../support/browser.mjs';
import { axeFindings, installTestImageMaker, openConversation, report } from './fixture.mjs';

const REPORT = '# 报告\n\n修改了 `parser.ts`：\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] 测试\n\n```js\nconst a = 1;\n```\n\n> 注意 [链接](https://example.com)';

let session;
let browser;
let port;

before(async () => {
  session = await startClient();
  port = await openConversation(session, { model_name: 'GPT-5', project_directory: '/srv/app' });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await session?.close();
});

async function expectClean(page, state) {
  // Let transitions end, so that colours are judged as they settle.
  await page.waitForTimeout(350);
  assert.deepEqual(await axeFindings(page), [], state);
}

// The dialogs, the context menu, the zoom controls and the wait-limit countdown, each open in turn.
async function expectDialogsClean(page, state) {
  await page.focus('#chatFeedback');
  for (const [keys, open] of [['Control+t', '#promptModal.visible'], ['Control+/', '#shortcutsModal.visible']]) {
    await page.keyboard.press(keys);
    await page.waitForSelector(open);
    await expectClean(page, `${state} ${open}`);
    await page.keyboard.press('Escape');
  }
  await page.click('#chatFeedback', { button: 'right' });
  await page.evaluate(() => { Zoom.showZoomControl(); SessionCountdown.start(90); });
  await expectClean(page, `${state} context menu, zoom and countdown`);
  await page.keyboard.press('Escape');
  await page.evaluate(() => SessionCountdown.stop());
}

test('axe finds no serious or critical fault in either view, in any state', async () => {
  const call = await report(session, { summary: REPORT, model_name: 'GPT-5' }, port);
  const page = await openZelkPage(browser, port, { init: `(${installTestImageMaker})();` });
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.waitForSelector('#combinedSummaryContent table');

  for (const lang of ['zh-CN', 'en']) {
    await page.evaluate((l) => I18n.apply(l), lang);
    await page.evaluate(() => Views.applyChatStyle('classic'));
    await expectClean(page, `${lang} classic, waiting for the reply`);
    await page.evaluate(() => Summary.showPast('# 旧报告\n\n上一次的内容'));
    await expectClean(page, `${lang} classic, a past report under its banner`);
    await page.evaluate(() => Summary.showLive());

    // Attachments add thumbnails, chips and remove buttons to both composers.
    await page.evaluate(async () => {
      Attachments.processAllFiles([await makeTestImage(30, 20, 'shot.png'), new File(['x'], 'notes.txt', { type: 'text/plain' })]);
    });
    await page.waitForSelector('#previewContainer .image-preview-item');
    await expectClean(page, `${lang} classic with attachments`);
    await page.click('#previewContainer .thumbnail-btn');
    await page.waitForSelector('#imageModal.active');
    await expectClean(page, `${lang} image viewer`);
    await page.keyboard.press('Escape');

    await page.evaluate(() => Views.applyChatStyle('chat'));
    await page.waitForSelector('#chatMessages .chat-bubble.ai table');
    await expectClean(page, `${lang} chat with bubbles and attachments`);
    await page.evaluate(() => Composer.reset());

    await page.click('.sidebar-lang-btn');
    await page.waitForSelector('#langPanel.show');
    await expectClean(page, `${lang} language list open`);
    await page.keyboard.press('Escape');

    for (const tab of ['settings', 'about']) {
      await page.click(`.chat-sidebar-bottom [data-opens-tab="${tab}"]`);
      await expectClean(page, `${lang} ${tab} tab`);
      await page.click(`#tab-${tab} .chat-back-btn`);
    }
    await page.evaluate(() => { ChatList.clear(); ChatList.showWelcome(true); });
    await expectClean(page, `${lang} chat welcome screen`);
    await page.evaluate(() => ChatList.render());
    await expectDialogsClean(page, lang);
  }

  // The other two offered themes, light and black.
  for (const colour of ['#f5f5f5', '#000000']) {
    await page.evaluate((c) => Theme.applyAutoContrast(c), colour);
    await page.click('.chat-sidebar-bottom [data-opens-tab="settings"]');
    await expectClean(page, `${colour} settings tab`);
    await page.click('#tab-settings .chat-back-btn');
    await expectDialogsClean(page, colour);
    await page.evaluate(() => { Views.applyChatStyle('classic'); Summary.showPast('# 旧报告\n\n上一次的内容'); });
    await expectClean(page, `${colour} classic, a past report under its banner`);
    await page.evaluate(() => { Summary.showLive(); Views.applyChatStyle('chat'); });
  }
  await page.evaluate(() => Theme.applyAutoContrast('#1e1e2e'));

  // After a reply: the agent's turn, with the banner in the classic view and the typing dots in chat.
  await page.evaluate(() => Views.applyChatStyle('classic'));
  await page.fill('#feedback', '继续');
  await page.click('#submitBtn');
  await call.answered;
  await page.waitForSelector('#classicTurnBanner', { state: 'visible' });
  await expectClean(page, 'classic, the agent working');
  await page.evaluate(() => { Views.applyChatStyle('chat'); ChatList.showTyping(true); });
  await expectClean(page, 'chat, the agent working');

  // A wait that ended without a reply, in the dark and the light palette; the status poll agrees.
  await page.route('**/api/session-status', (route) => route.fulfill({
    json: { waiting: false, has_pending: true, session_id: null, standby: false, mcp_connected: true, wait_ended: 'client_limit' },
  }));
  await page.evaluate(() => PushChannel.handleMessage({ type: 'wait_ended', reason: 'client_limit', session_status: { has_pending: true, mcp_connected: true } }));
  for (const colour of ['#1e1e2e', '#f5f5f5']) {
    await page.evaluate((c) => Theme.applyAutoContrast(c), colour);
    for (const style of ['chat', 'classic']) {
      await page.evaluate((s) => Views.applyChatStyle(s), style);
      await expectClean(page, `${colour} ${style}, the wait ended`);
    }
  }
  // The confirmation after a send, delivered and queued, over each palette: its text is an
  // accent colour, which on a light background needs its darker tone.
  for (const colour of ['#1e1e2e', '#000000', '#f5f5f5']) {
    await page.evaluate((c) => Theme.applyAutoContrast(c), colour);
    for (const detail of [null, 'msg_queued_working']) {
      await page.evaluate((d) => Composer.showConfirmation(d), detail);
      await expectClean(page, `${colour}, the confirmation ${detail ?? 'msg_sent'}`);
    }
  }
  await page.evaluate(() => { document.getElementById('success-msg').style.display = 'none'; });
  await page.evaluate(() => Theme.applyAutoContrast('#1e1e2e'));
  await page.unroute('**/api/session-status');
  await page.evaluate(() => I18n.apply('zh-CN'));
  await page.close();
});

test('the language list works with the arrow keys, Enter and Escape', async () => {
  const page = await openZelkPage(browser, port);
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.focus('.tab-lang-wrap .lang-btn');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#langPanel.show');
  assert.equal(await page.getAttribute('.tab-lang-wrap .lang-btn', 'aria-expanded'), 'true');
  const focused = () => page.evaluate(() => document.activeElement.dataset.lang);
  assert.equal(await focused(), 'zh-CN', 'the current language has the focus');
  await page.keyboard.press('ArrowUp');
  assert.equal(await focused(), 'en');
  await page.keyboard.press('ArrowUp');
  assert.equal(await focused(), 'ms', 'the list wraps around');
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focused(), 'zh-TW');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#langPanel', { state: 'hidden' });
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('lang-btn')), true, 'focus goes back');
  assert.equal(await page.evaluate(() => State.get('currentLang')), 'zh-CN', 'Escape chooses nothing');

  await page.keyboard.press('Enter');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#langPanel', { state: 'hidden' });
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  assert.equal(await page.getAttribute('.lang-panel-item[data-lang="en"]', 'aria-selected'), 'true');
  await page.waitForFunction(() => State.get('currentSettings').language === 'en');
  await page.evaluate(() => I18n.select('zh-CN'));
  await page.waitForFunction(() => State.get('currentSettings').language === 'zh-CN');
  await page.close();
});

test('copy buttons, sidebar entries and thumbnails are named buttons reached with Tab', async () => {
  const call = await report(session, { summary: '```sh\nmake\n```', model_name: 'GPT-5' }, port);
  const page = await openZelkPage(browser, port, { init: `(${installTestImageMaker})();` });
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.evaluate(() => Views.applyChatStyle('chat'));
  await page.waitForSelector('#chatMessages .code-copy-btn');
  await page.evaluate(async () => Attachments.processAllFiles([await makeTestImage(8, 8, 'a.png')]));
  await page.waitForSelector('#chatFilePreview .thumbnail-btn');

  const controls = await page.evaluate(() => [
    '#chatMessages .code-copy-btn', '#chatMessages .msg-action-btn', '#chatSidebarList .chat-sidebar-item',
    '#chatFilePreview .thumbnail-btn', '#chatFilePreview .file-remove', '#chatSendBtn', '#chatStopBtn', '#sidebarToggleBtn',
  ].map((selector) => {
    const element = document.querySelector(selector);
    return [selector, element.tagName, element.getAttribute('aria-label') || element.textContent.trim()];
  }));
  assert.deepEqual(controls.map(([selector, tag, name]) => [selector, tag, name.length > 0]),
    controls.map(([selector]) => [selector, 'BUTTON', true]));
  assert.deepEqual(Object.fromEntries(controls.map(([selector, , name]) => [selector, name])), {
    '#chatMessages .code-copy-btn': '复制',
    '#chatMessages .msg-action-btn': '复制',
    '#chatSidebarList .chat-sidebar-item': '当前对话',
    '#chatFilePreview .thumbnail-btn': 'a.png (点击放大)',
    '#chatFilePreview .file-remove': '移除',
    '#chatSendBtn': '发送 (Ctrl+Enter)',
    '#chatStopBtn': '停止当前任务',
    '#sidebarToggleBtn': '切换侧栏',
  });

  // Tab reaches the code block's copy button, and Enter copies.
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  let reached = false;
  for (let i = 0; i < 40 && !reached; i++) {
    await page.keyboard.press('Tab');
    reached = await page.evaluate(() => document.activeElement.classList.contains('code-copy-btn'));
  }
  assert.ok(reached, 'the copy button is in the tab order');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement.textContent === '\u2713 已复制');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
    await page.evaluate(() => document.activeElement.closest('pre').querySelector('code').textContent));

  await submit(port, { feedback: '好' });
  await call.answered;
  await page.close();
});

test('Tab passes the invisible file input by: the attach button is the control', async () => {
  const page = await openZelkPage(browser, port);
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.evaluate(() => Views.applyChatStyle('classic'));
  await page.focus('#feedback');
  const stops = [];
  for (let i = 0; i < 20; i++) {
    await page.keyboard.press('Tab');
    stops.push(await page.evaluate(() => document.activeElement.id || document.activeElement.className));
  }
  assert.ok(!stops.includes('fileInput'), stops.join(', '));
  const backwards = [];
  await page.focus('#feedback');
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('Shift+Tab');
    backwards.push(await page.evaluate(() => document.activeElement.getAttribute('data-opens-picker')));
  }
  assert.ok(backwards.includes('fileInput'), 'the attach button is reached');
  // The button opens the picker.
  const chooser = page.waitForEvent('filechooser');
  await page.click('.classic-input-row .attach-btn');
  assert.equal(await (await chooser).isMultiple(), true);
  await page.close();
});
