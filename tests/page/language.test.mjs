// The page shell: the language panel and the ten interface languages, the stored choice,
// tabs in both styles, and the classic layout taken from the settings.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { getJson, httpRequest, startClient } from '../support/zelk.mjs';
import { chooseChatStyle, launchBrowser, openZelkPage } from '../support/browser.mjs';
import { installTestImageMaker, openConversation } from './fixture.mjs';

let session;
let browser;
let port;

before(async () => {
  session = await startClient();
  port = await openConversation(session);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await session?.close();
});

const shellTexts = (page) => page.evaluate(() => ({
  tabs: [...document.querySelectorAll('.tab-button')].map((button) => button.textContent),
  placeholder: document.getElementById('feedback').placeholder,
  sendTitle: document.getElementById('submitBtn').title,
  label: document.getElementById('tab-lang-label').textContent,
  active: [...document.querySelectorAll('.lang-panel-item.active')].map((item) => item.dataset.lang),
}));

test('choosing a language in the panel retranslates the page, is stored and survives a reload', async () => {
  const page = await openZelkPage(browser, port);
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  assert.deepEqual(await shellTexts(page), {
    tabs: ['◇ 聊天', '⚙️ 设定', 'ℹ️ 关于', '📋 历史'],
    placeholder: '在这里输入问题...', sendTitle: '发送 (Ctrl+Enter)', label: '简体中文', active: ['zh-CN'],
  });

  await page.click('.tab-lang-wrap .lang-btn');
  await page.waitForSelector('#langPanel.show');
  assert.deepEqual(await page.$$eval('.lang-panel-item', (items) => items.map((item) => item.textContent)),
    ['English', '简体中文', '繁體中文', '日本語', 'ภาษาไทย', 'Deutsch', 'Tiếng Việt', '한국어', 'Español', 'Bahasa Melayu']);
  await page.click('.lang-panel-item[data-lang="de"]');
  await page.waitForSelector('#langPanel', { state: 'hidden' });
  assert.deepEqual(await shellTexts(page), {
    tabs: ['◇ Chat', '⚙️ Einstellungen', 'ℹ️ Über', '📋 Verlauf'],
    placeholder: 'Frage hier eingeben...', sendTitle: 'Senden (Strg+Enter)', label: 'Deutsch', active: ['de'],
  });
  assert.equal(await page.textContent('.about-card .settings-card-title'), 'ℹ️ Über Corvane AI');
  await page.waitForFunction(() => State.get('currentSettings').language === 'de');
  assert.equal((await getJson(port, '/api/settings')).language, 'de');

  await page.reload();
  await page.waitForFunction(() => document.getElementById('tab-lang-label').textContent === 'Deutsch');
  assert.equal(await page.getAttribute('#chatFeedback', 'placeholder'), 'Nachricht eingeben...');
  // Texts the page builds later take the current language when they are built.
  await page.evaluate(() => Status.show('disconnected', I18n.t('disconnected')));
  assert.equal(await page.textContent('#topStatusIndicator .status-text'), 'Getrennt');

  await page.evaluate(() => I18n.select('ko'));
  await page.waitForFunction(() => State.get('currentSettings').language === 'ko');
  assert.equal(await page.textContent('.tab-button[data-tab="combined"]'), '◇ 채팅');
  await page.evaluate(() => I18n.select('zh-CN'));
  await page.waitForFunction(() => State.get('currentSettings').language === 'zh-CN');
  await page.close();
});

test('unknown languages, empty texts and missing keys fall back', async () => {
  const page = await openZelkPage(browser, port);
  const fallback = await page.evaluate(() => {
    I18n.apply('fr');
    const french = { chat: document.querySelector('.tab-button').textContent, label: document.getElementById('tab-lang-label').textContent,
      active: [...document.querySelectorAll('.lang-panel-item.active')].map((item) => item.dataset.lang) };
    I18nTable.texts.tab_chat.ja = '';
    I18n.apply('ja');
    const emptyJapanese = document.querySelector('.tab-button').textContent;
    State.set('currentLang', 'xx');
    return { french, emptyJapanese, unknownLang: I18n.t('tab_settings'), missingKey: I18n.t('no_such_key') };
  });
  assert.deepEqual(fallback, {
    french: { chat: '◇ 聊天', label: '简体中文', active: ['zh-CN'] },
    emptyJapanese: '◇ Chat', unknownLang: '⚙️ Settings', missingKey: 'no_such_key',
  });
  await page.close();
});

test('the language panel stays inside the window and closes on a second click or outside', async () => {
  const page = await openZelkPage(browser, port);
  const geometry = async () => page.evaluate(() => {
    const button = document.querySelector('.tab-lang-wrap .lang-btn').getBoundingClientRect();
    const panel = document.getElementById('langPanel').getBoundingClientRect();
    return { buttonTop: button.top, buttonBottom: button.bottom, top: panel.top, bottom: panel.bottom, left: panel.left,
      width: innerWidth };
  });

  await page.click('.tab-lang-wrap .lang-btn');
  let box = await geometry();
  assert.equal(box.top, box.buttonBottom + 4, 'room below: opens downwards');
  assert.ok(box.left <= box.width - 220 && box.left >= 4, 'near the right edge it is pulled in');
  await page.click('.tab-lang-wrap .lang-btn');
  await page.waitForSelector('#langPanel', { state: 'hidden' });

  await page.setViewportSize({ width: 900, height: 500 });
  await page.click('.tab-lang-wrap .lang-btn');
  box = await geometry();
  assert.equal(box.bottom, box.buttonTop - 4, 'less than 520 px below: opens upwards');
  await page.mouse.click(450, 400);
  await page.waitForSelector('#langPanel', { state: 'hidden' });
  await page.close();
});

test('tabs in both styles: the chat style hides the tab bar and reaches settings from the sidebar', async () => {
  const page = await openZelkPage(browser, port);
  await page.click('.tab-button[data-tab="about"]');
  assert.equal(await page.isVisible('#tab-about'), true);
  assert.equal(await page.isVisible('#tab-about .chat-back-btn'), false, 'no back button outside chat style');
  await page.click('.tab-button[data-i18n="tab_history"]');
  assert.equal(await page.locator('.tab-button.active').getAttribute('data-tab'), 'about', 'history is never the active tab');

  await chooseChatStyle(page, 'chat');
  assert.equal(await page.isVisible('.tabs'), false);
  assert.equal(await page.isVisible('.app-title'), false);
  await page.click('.chat-sidebar-bottom .sidebar-bottom-btn:nth-child(3)');
  assert.equal(await page.isVisible('#tab-about'), true);
  await page.click('#tab-about .chat-back-btn');
  assert.equal(await page.isVisible('#chatView'), true);
  assert.equal(await page.isVisible('#tab-about'), false);

  // Collapsing the sidebar is stored, and the handle turns its arrow round.
  await page.click('#sidebarToggleBtn');
  await page.waitForFunction(() => State.get('currentSettings').sidebar_collapsed === true);
  await page.waitForFunction(() => document.getElementById('chatSidebar').getBoundingClientRect().width === 0);
  await page.waitForFunction(() =>
    getComputedStyle(document.querySelector('.sidebar-toggle-arrow')).transform === 'matrix(-1, 0, 0, -1, 0, 0)');
  await page.click('#sidebarToggleBtn');
  await page.waitForFunction(() => State.get('currentSettings').sidebar_collapsed === false);
  await chooseChatStyle(page, 'classic');
  await page.close();
});

test('a stored vertical layout and chat style are applied at load without being sent back', async () => {
  const saved = await httpRequest(port, 'POST', '/api/settings', {
    body: { layout_mode: 'combined-vertical', chat_style: 'chat', language: 'en' } });
  assert.equal(saved.body.layout_mode, 'combined-vertical');
  const page = await browser.context.newPage();
  const settingsPosts = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().endsWith('/api/settings')) settingsPosts.push(request.postData());
  });
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => document.body.classList.contains('chat-mode')
    && document.getElementById('tab-lang-label').textContent === 'English');
  // The sidebar list and the status poll answer after the settings; give any late write its chance.
  await page.waitForLoadState('networkidle');
  assert.deepEqual(settingsPosts, [], 'loading the page stores nothing');

  await page.evaluate(() => Views.chooseChatStyle('classic'));
  await page.waitForFunction(() => State.get('currentSettings').chat_style === 'classic');
  assert.deepEqual(settingsPosts, ['{"chat_style":"classic"}'], 'the user\'s own change is stored, alone');
  await page.waitForFunction(() => document.body.classList.contains('layout-combined-vertical'));
  const [summary, feedback] = await page.$$eval('.combined-section', (sections) => sections.map((s) => s.getBoundingClientRect().toJSON()));
  assert.ok(feedback.top >= summary.bottom, 'feedback below the summary');
  assert.equal(feedback.left, summary.left);
  assert.ok(feedback.height > summary.height, 'the feedback section takes the larger share');
  assert.ok(await page.$('#tab-combined.combined-vertical.active'));
  await httpRequest(port, 'POST', '/api/settings', { body: { layout_mode: 'combined-horizontal', language: 'zh-CN' } });
  await page.close();
});

// Every text of the page's own: text nodes outside what the agent or the user wrote, and
// the tooltips, placeholders and accessible names, plus the document's title.
function interfaceTexts() {
  const userContent = '.summary-markdown, #chatSidebarList .chat-sidebar-item:not(.current), #projectPath, '
    + '.lang-panel-item, .file-name, #imageModalName, .model-label, #modelNameDisplay';
  const texts = [document.title];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (parent.closest('script, style')) continue;
    if (parent.closest(userContent) && !parent.closest('.code-copy-btn')) continue;
    if (node.textContent.trim()) texts.push(node.textContent.trim());
  }
  document.querySelectorAll('[title], [placeholder], [aria-label]').forEach((element) => {
    if (element.closest('.lang-panel-item, #projectPath, .chat-sidebar-item-title, .file-name')) return;
    for (const attr of ['title', 'placeholder', 'aria-label']) if (element.getAttribute(attr)) texts.push(element.getAttribute(attr));
  });
  return texts;
}

test('every text of the page follows each of the ten languages, alerts and tooltips included', async () => {
  const page = await openZelkPage(browser, port, { init: `(${installTestImageMaker})();` });
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  const table = await page.evaluate(() => I18nTable);
  const languages = Object.keys(table.languages);
  for (const [key, texts] of Object.entries(table.texts)) {
    assert.equal(languages.map((lang) => texts[lang]).filter((text) => typeof text === 'string' && text.length > 0).length, 10, `${key} has ten texts`);
  }
  const alerts = [];
  page.on('dialog', (dialog) => { alerts.push(dialog.message()); dialog.accept(); });
  // The status poll must keep showing the status set below while the languages are walked.
  await page.route('**/api/session-status', (route) => route.fulfill({
    json: { waiting: false, has_pending: true, session_id: null, standby: false, mcp_connected: true },
  }));

  // Put every kind of built text on the page: attachments, a bubble with images, the
  // status, the turn banner and both views' lists.
  await page.evaluate(async () => {
    Attachments.processAllFiles([await makeTestImage(10, 10, 'shot.png'), new File(['x'], 'notes.txt', { type: 'text/plain' })]);
    Views.applyChatStyle('chat');
    Summary.showAgentWorking(true);
    Status.showSessionStatus({ mcp_connected: true, has_pending: true });
  });
  await page.waitForSelector('#previewContainer .image-preview-item', { state: 'attached' });
  await page.waitForSelector('#chatSidebarList .chat-sidebar-item');
  await page.evaluate(() => ChatList.addBubble('user', 'hello', null, 3));

  const HAN = /[\u3400-\u9fff]/;
  for (const lang of languages) {
    await page.evaluate((l) => I18n.apply(l), lang);
    assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
    const texts = await page.evaluate(interfaceTexts);
    if (!['zh-CN', 'zh-TW', 'ja'].includes(lang)) {
      assert.deepEqual(texts.filter((text) => HAN.test(text)), [], `${lang}: no Chinese left`);
    }
    // The texts built by the script use this language's own words.
    const own = (key, vars) => page.evaluate(([k, v]) => I18n.t(k, v), [key, vars]);
    assert.ok(texts.includes(await own('status_agent_working_queued')), `${lang}: status`);
    assert.ok(texts.includes(await own('images_added', { n: 1 })), `${lang}: image count`);
    assert.ok(texts.includes(await own('image_count_line', { n: 3 })), `${lang}: bubble image line`);
    assert.ok(texts.includes(await own('sidebar_current')), `${lang}: sidebar entry`);
    assert.ok(texts.includes(await own('btn_language')), `${lang}: language button`);
    assert.ok(texts.includes(await own('tip_enlarge', { name: 'shot.png' })), `${lang}: thumbnail tooltip`);
  }

  await page.evaluate(() => I18n.apply('en'));
  await page.evaluate(async () => {
    Attachments.limits.maxImages = 1;
    Attachments.processAllFiles([await makeTestImage(4, 4, 'more.png')]);
  });
  assert.deepEqual(alerts, ['At most 1 images']);
  await page.evaluate(() => { Attachments.limits.maxImages = 20; Attachments.processAllFiles([new File(['x'], 'v.svg', { type: 'image/svg+xml' })]); });
  assert.deepEqual(alerts, ['At most 1 images', 'Not supported: v.svg']);
  await page.evaluate(() => I18n.apply('zh-CN'));
  await page.close();
});
