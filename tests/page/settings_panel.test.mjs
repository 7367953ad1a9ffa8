// The settings tab: the theme computed from the background colour, controls that save
// on change and survive a reload, the model names, the background image, the quick-reply
// dialog and the editor's auto-approve switch.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { QUIET_SETTINGS, getJson, postJson, startClient, submit } from '../support/zelk.mjs';
import { launchBrowser, openZelkPage } from '../support/browser.mjs';
import { openConversation, report } from './fixture.mjs';

let session;
let browser;
let port;
let appData;
let waiting;

before(async () => {
  appData = await mkdtemp(path.join(os.tmpdir(), 'zelk-appdata-'));
  session = await startClient({ env: { APPDATA: appData } });
  port = await openConversation(session, { model_name: 'GPT-5' });
  waiting = (await report(session, { summary: '设置检查', model_name: 'GPT-5' }, port)).answered;
  browser = await launchBrowser();
});

after(async () => {
  await submit(port, { feedback: '好' }).catch(() => {});
  await waiting?.catch(() => {});
  await browser?.close();
  await session?.close();
  await rm(appData, { recursive: true, force: true });
});

async function openSettledPage() {
  const page = await openZelkPage(browser, port);
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  return page;
}

const cssVariable = (page, name) => page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);

// First in the file, while the home holds only the settings every test starts from.
test('the page\'s defaults are the settings of a fresh home, as the web service stores them', async () => {
  const page = await openSettledPage();
  const stored = await getJson(port, '/api/settings');
  const defaults = await page.evaluate(() => ServerDefaults);
  assert.equal(JSON.stringify({ ...defaults, ...QUIET_SETTINGS }), JSON.stringify(stored), 'same members, values and order');
  assert.ok(await page.evaluate(() => Object.isFrozen(ServerDefaults) && Object.isFrozen(ServerDefaults.prompt_templates[0])),
    'no script can change them');
  await page.close();
});

test('the background colour decides the palette: the worked colours come out exactly', async () => {
  const page = await openSettledPage();
  const rows = [
    // colour, luminance, branch, bg-surface, surface0, surface1, surface2, bg-overlay, bg-sidebar
    ['#1e1e2e', 0.1248, 'dark', '#282838', '#2d2d3d', '#373747', '#414151', '#373747', '#191929'],
    ['#000000', 0, 'dark', '#0a0a0a', '#0f0f0f', '#191919', '#232323', '#191919', '#000000'],
    ['#f5f5f5', 0.9608, 'light', '#ebebeb', '#e6e6e6', '#dcdcdc', '#d2d2d2', '#e1e1e1', '#e9e9e9'],
    // Just above the light threshold, and the medium band between 0.3 and 0.5.
    ['#808080', 0.502, 'light', '#767676', '#717171', '#676767', '#5d5d5d', '#6c6c6c', '#747474'],
    ['#606060', 0.3765, 'medium', '#6a6a6a', '#6c6c6c', '#747474', '#7e7e7e', '#727272', '#585858'],
    // Components clamp at both ends of 0..255.
    ['#fafafa', 0.9804, 'light', '#f0f0f0', '#ebebeb', '#e1e1e1', '#d7d7d7', '#e6e6e6', '#eeeeee'],
    ['#030303', 0.0118, 'dark', '#0d0d0d', '#121212', '#1c1c1c', '#262626', '#1c1c1c', '#000000'],
  ];
  for (const [colour, luminance, branch, ...surfaces] of rows) {
    const computed = await page.evaluate((c) => ({ luminance: Theme.luminance(c), ...Theme.variablesFor(c) }), colour);
    assert.equal(Number(computed.luminance.toFixed(4)), luminance, colour);
    assert.equal(computed.branch, branch, colour);
    const names = ['--bg-surface', '--surface0', '--surface1', '--surface2', '--bg-overlay', '--bg-sidebar'];
    assert.deepEqual(names.map((name) => computed.variables[name]), surfaces, colour);
  }
  const palettes = await page.evaluate(() => ['#f5f5f5', '#606060', '#1e1e2e'].map((c) => {
    const v = Theme.variablesFor(c).variables;
    return [v['--text'], v['--subtext'], v['--blue'], v['--red'], v['--yellow']];
  }));
  assert.deepEqual(palettes, [
    ['#1a1a2e', '#555568', '#4a6cf7', '#e53935', '#e6a700'],
    ['#e8e8f0', '#c0c0d0', '#89b4fa', '#f38ba8', '#f9e2af'],
    ['#cdd6f4', '#a6adc8', '#89b4fa', '#f38ba8', '#f9e2af'],
  ]);

  // A colour too short to read changes nothing.
  await page.evaluate(() => Theme.applyAutoContrast('#fff'));
  assert.equal(await cssVariable(page, '--bg-base'), '#1e1e2e');
  await page.close();
});

test('theme, volume and model switch save on change, show the confirmation and survive a reload', async () => {
  const page = await openSettledPage();
  await page.click('.tab-button[data-tab="settings"]');
  await page.selectOption('#setting-bg_color', '#f5f5f5');
  await page.waitForFunction(() => State.get('currentSettings').bg_color === '#f5f5f5');
  assert.equal(await page.evaluate(() => document.body.classList.contains('light-theme')), true);
  assert.equal(await cssVariable(page, '--bg-surface'), '#ebebeb');
  assert.equal(await cssVariable(page, '--text'), '#1a1a2e');
  assert.equal(await page.getAttribute('#saveMsgBottom', 'class'), 'save-msg shown');
  assert.equal(await page.textContent('#saveMsgBottom'), '✅ 已保存');

  // Every step of the range saves; the label follows at once.
  for (const volume of [31, 30]) {
    await page.$eval('#setting-audio_notification_volume', (range, v) => {
      range.value = String(v);
      range.dispatchEvent(new Event('input', { bubbles: true }));
    }, volume);
    assert.equal(await page.textContent('#volumeLabel'), `${volume}%`);
  }
  await page.waitForFunction(() => State.get('currentSettings').audio_notification_volume === 30);
  await page.selectOption('#setting-audio_notification_sound', 'bubble');
  await page.click('.settings-switch:has(#setting-audio_notification_enabled)');

  // Switching the model names off hides all three labels and the chat's top bar at once.
  await page.click('.settings-switch:has(#setting-show_model_name)');
  const modelShown = () => page.evaluate(() => ['#modelNameDisplay', '#chatModelLabel', '#classicModelLabel', '.chat-top-bar']
    .map((selector) => getComputedStyle(document.querySelector(selector)).display !== 'none'));
  await page.evaluate(() => Views.applyChatStyle('chat'));
  assert.deepEqual(await modelShown(), [false, false, false, false]);
  await page.waitForFunction(() => State.get('currentSettings').show_model_name === false);
  assert.deepEqual(await getJson(port, '/api/settings').then((s) => [s.bg_color, s.audio_notification_volume,
    s.audio_notification_sound, s.audio_notification_enabled, s.show_model_name]), ['#f5f5f5', 30, 'bubble', true, false]);

  await page.reload();
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  assert.deepEqual(await page.evaluate(() => ({
    theme: document.getElementById('setting-bg_color').value,
    light: document.body.classList.contains('light-theme'),
    volume: document.getElementById('setting-audio_notification_volume').value,
    label: document.getElementById('volumeLabel').textContent,
    sound: document.getElementById('setting-audio_notification_sound').value,
    soundOn: document.getElementById('setting-audio_notification_enabled').checked,
    modelOn: document.getElementById('setting-show_model_name').checked,
  })), { theme: '#f5f5f5', light: true, volume: '30', label: '30%', sound: 'bubble', soundOn: true, modelOn: false });
  await page.waitForFunction(() => document.getElementById('chatModelLabel').textContent.includes('GPT-5'));
  assert.deepEqual(await modelShown(), [false, false, false, false]);

  // Back on: the top bar returns because the chat label holds a name.
  await page.evaluate(() => Views.applyChatStyle('chat'));
  await page.evaluate(() => Views.switchTab('settings'));
  await page.click('.settings-switch:has(#setting-show_model_name)');
  assert.deepEqual(await modelShown(), [true, true, true, true]);
  await page.selectOption('#setting-bg_color', '#000000');
  await page.waitForFunction(() => !document.body.classList.contains('light-theme'));
  assert.equal(await cssVariable(page, '--bg-surface'), '#0a0a0a');
  await page.close();
});

test('settings set elsewhere: an unlisted colour, the font size and the background image', async () => {
  await postJson(port, '/api/settings', { bg_color: '#606060' });
  await postJson(port, '/api/settings', { font_size: 18 });
  await postJson(port, '/api/settings', { bg_image_data: 'data:image/png;base64,iVBORw0KGgo=' });
  await postJson(port, '/api/settings', { bg_image_opacity: 40 });
  const page = await openSettledPage();
  const look = () => page.evaluate(() => {
    const overlay = document.getElementById('bgImageOverlay');
    return {
      selected: document.getElementById('setting-bg_color').selectedIndex,
      base: getComputedStyle(document.documentElement).getPropertyValue('--bg-base').trim(),
      light: document.body.classList.contains('light-theme'),
      fontSize: document.body.style.fontSize,
      overlayFirst: document.body.firstElementChild === overlay,
      opacity: overlay?.style.opacity,
      hasImage: document.body.classList.contains('has-bg-image'),
    };
  });
  assert.deepEqual(await look(), { selected: 0, base: '#606060', light: false, fontSize: '18px', overlayFirst: true, opacity: '0.4', hasImage: true });
  // The apply button applies the record as it now stands and sends nothing.
  await postJson(port, '/api/settings', { bg_image_data: '' });
  await page.evaluate(() => { State.get('currentSettings').bg_image_data = ''; });
  await page.evaluate(() => Views.switchTab('settings'));
  await page.click('#settingsApplyBtn');
  assert.deepEqual(await look(), { selected: 0, base: '#606060', light: false, fontSize: '18px', overlayFirst: false, opacity: undefined, hasImage: false });
  await postJson(port, '/api/settings', { bg_color: '#1e1e2e' });
  await postJson(port, '/api/settings', { font_size: 14 });
  await page.close();
});

test('quick replies: empty list, validation, stored cuts, plain text, deleting in order and use', async () => {
  await postJson(port, '/api/settings', { prompt_templates: [] });
  const page = await openSettledPage();
  const alerts = [];
  page.on('dialog', (dialog) => { alerts.push(dialog.message()); dialog.accept(); });
  await page.click('#combinedSummaryContent');
  await page.keyboard.press('Control+t');
  await page.waitForSelector('#promptModal.visible');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'newPromptName');
  assert.equal(await page.textContent('#promptModalList'), '暂无快捷回复模板');

  await page.fill('#newPromptName', '只有名称');
  await page.click('#addPromptBtn');
  assert.deepEqual(alerts, ['请输入名称和内容']);

  const rows = () => page.$$eval('#promptModalList .prompt-row', (list) => list.map((row) =>
    [row.querySelector('.prompt-name').textContent, row.querySelector('.prompt-text').textContent]));
  const longName = 'N'.repeat(60);
  const added = [[longName, '第一'], ['<b>粗</b>', '<img src=x onerror=alert(1)>'], ['第三', '第三段']];
  for (const [index, [name, text]] of added.entries()) {
    await page.fill('#newPromptName', name);
    await page.fill('#newPromptText', text);
    await page.press('#newPromptText', 'Enter');
    await page.waitForFunction((n) => document.querySelectorAll('#promptModalList .prompt-row').length === n, index + 1);
  }
  assert.deepEqual(await rows(), [['N'.repeat(50), '第一'], ['<b>粗</b>', '<img src=x onerror=alert(1)>'], ['第三', '第三段']]);
  assert.equal(await page.$('#promptModalList img, #promptModalList b'), null);
  assert.deepEqual([await page.inputValue('#newPromptName'), await page.inputValue('#newPromptText')], ['', '']);

  // Deleting the first of three redraws the list, so the next deletion hits what is shown.
  await page.click('#promptModalList .prompt-row:nth-child(1) .prompt-row-btn.delete');
  await page.waitForFunction(() => document.querySelectorAll('#promptModalList .prompt-row').length === 2);
  await page.click('#promptModalList .prompt-row:nth-child(1) .prompt-row-btn.delete');
  await page.waitForFunction(() => document.querySelectorAll('#promptModalList .prompt-row').length === 1);
  assert.deepEqual(await rows(), [['第三', '第三段']]);
  assert.deepEqual((await getJson(port, '/api/settings')).prompt_templates, [{ name: '第三', text: '第三段' }]);
  assert.equal(await page.getAttribute('#promptModalList .prompt-row-btn.use', 'aria-label'), '使用');

  await page.click('#promptModalList .prompt-row-btn.use');
  assert.equal(await page.isVisible('#promptModal'), false);
  assert.equal(await page.inputValue('#feedback'), '第三段');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'feedback');
  assert.deepEqual(alerts, ['请输入名称和内容']);
  await page.close();
});

test('untouched default quick replies follow the page\'s language, and the chat view takes the one used', async () => {
  const DEFAULTS = [['继续', '继续'], ['不错，下一步', '看起来不错，继续下一步'], ['有问题', '有问题，请修改'], ['重新做', '重新做'], ['结束', '结束']];
  await postJson(port, '/api/settings', { prompt_templates: DEFAULTS.map(([name, text]) => ({ name, text })) });
  const page = await openSettledPage();
  const names = () => page.$$eval('#promptModalList .prompt-name', (list) => list.map((name) => name.textContent));
  await page.evaluate(() => I18n.apply('en'));
  await page.click('#combinedSummaryContent');
  await page.keyboard.press('Control+t');
  await page.waitForSelector('#promptModal.visible');
  assert.deepEqual(await names(), ['Continue', 'Good, next step', 'Problem', 'Redo', 'Finish']);
  await page.evaluate(() => I18n.apply('de'));
  assert.equal((await names())[1], 'Gut, nächster Schritt', 'redrawn in the new language while open');
  await page.evaluate(() => I18n.apply('zh-CN'));
  assert.deepEqual(await names(), DEFAULTS.map(([name]) => name));
  await page.keyboard.press('Escape');

  // In the chat view the text goes into the chat input, which hears of it as of typing.
  await page.evaluate(() => {
    I18n.apply('en');
    Views.applyChatStyle('chat');
    window.chatInputEvents = 0;
    document.getElementById('chatFeedback').addEventListener('input', () => { window.chatInputEvents += 1; });
  });
  await page.focus('#chatFeedback');
  await page.keyboard.press('Control+t');
  await page.click('#promptModalList .prompt-row:nth-child(2) .prompt-row-btn.use');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('chatFeedback').value, window.chatInputEvents,
    document.activeElement.id, document.getElementById('feedback').value]),
  ['Looks good, go on to the next step', 1, 'chatFeedback', '']);
  // A list the user has changed is his own: shown as stored, whatever the language.
  await postJson(port, '/api/settings', { prompt_templates: [{ name: '继续', text: '继续' }] });
  await page.reload();
  await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
  await page.evaluate(() => I18n.apply('en'));
  await page.keyboard.press('Control+t');
  assert.deepEqual(await names(), ['继续']);
  await page.evaluate(() => I18n.apply('zh-CN'));
  await page.close();
});

test('"Minimise after submit" keeps the user\'s choice across page loads', async () => {
  const page = await openSettledPage();
  assert.equal(await page.isChecked('#autoCloseToggle'), true, 'on until the user turns it off');
  for (const wanted of [false, true]) {
    await page.click('.auto-close-switch');
    await page.waitForFunction((w) => State.get('currentSettings').auto_minimize_enabled === w, wanted);
    await page.reload();
    await page.waitForFunction(() => Object.keys(State.get('currentSettings')).length > 0);
    assert.equal(await page.isChecked('#autoCloseToggle'), wanted);
  }
  await page.close();
});

test('the auto-approve switch asks first, and puts itself back when the change fails', async () => {
  const page = await openSettledPage();
  await page.evaluate(() => Views.switchTab('settings'));
  const settingsFile = path.join(appData, 'Code', 'User', 'settings.json');
  const toggle = '.settings-switch:has(#setting-vscode-auto-approve)';
  const checked = () => page.isChecked('#setting-vscode-auto-approve');
  const posts = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().endsWith('/api/vscode-auto-approve')) posts.push(request.postDataJSON());
  });
  const answers = [];
  let decide = () => true;
  page.on('dialog', (dialog) => {
    answers.push([dialog.type(), dialog.message()]);
    if (dialog.type() === 'confirm' && !decide()) dialog.dismiss();
    else dialog.accept();
  });
  const confirmText = '⚠️ 确定要开启自动批准？\n\n开启后 AI 将可以自动执行所有工具调用，不再需要你的确认。\n请确保你了解风险。';

  // Declined: back off, nothing sent.
  decide = () => false;
  await page.click(toggle);
  assert.equal(await checked(), false);
  assert.deepEqual(answers.splice(0), [['confirm', confirmText]]);

  // Accepted, but the editor's settings folder does not exist: the bridge says no.
  decide = () => true;
  await page.click(toggle);
  await page.waitForFunction(() => !document.getElementById('setting-vscode-auto-approve').checked);
  assert.deepEqual(answers.splice(0), [['confirm', confirmText], ['alert', '修改 VS Code 设定失败，请检查 VS Code 是否安装']]);

  // The request itself fails.
  await page.route('**/api/vscode-auto-approve', (route) => (route.request().method() === 'POST' ? route.abort() : route.continue()));
  await page.click(toggle);
  await page.waitForFunction(() => !document.getElementById('setting-vscode-auto-approve').checked);
  assert.equal(answers.splice(0)[1][1].startsWith('修改失败: '), true);
  await page.unroute('**/api/vscode-auto-approve');

  // With the folder in place it goes through, and turning it off asks nothing.
  await mkdir(path.dirname(settingsFile), { recursive: true });
  await page.click(toggle);
  await page.waitForFunction(async () => (await (await fetch('/api/vscode-auto-approve')).json()).enabled === true);
  assert.equal(await checked(), true);
  assert.match(await readFile(settingsFile, 'utf8'), /"chat\.tools\.autoApprove": true/);
  await page.click(toggle);
  await page.waitForFunction(async () => (await (await fetch('/api/vscode-auto-approve')).json()).enabled === false);
  assert.equal(await checked(), false);
  assert.deepEqual(answers.map(([type]) => type), ['confirm']);
  assert.deepEqual(posts, [{ enabled: true }, { enabled: true }, { enabled: true }, { enabled: false }]);

  // A reload reads the editor's state into the switch.
  await mkdir(path.dirname(settingsFile), { recursive: true });
  await postJson(port, '/api/vscode-auto-approve', { enabled: true });
  await page.reload();
  await page.waitForFunction(() => document.getElementById('setting-vscode-auto-approve').checked);
  await page.close();
});
