// Answering from the page: text, pasted images and picked files reach the agent from
// either composer; stop, queued replies, failed sends and the attachment limits.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { test } from 'node:test';
import { getJson, httpRequest, submit } from '../support/zelk.mjs';
import { chooseChatStyle, openZelkPage, waitForStatus } from '../support/browser.mjs';
import { installTestImageMaker, openConversation, report, withServerAndBrowser } from './fixture.mjs';

const NOTES = Buffer.from('第一行\nsecond line\n');

// A real GIF: logical screen 1600 x 100, a two-colour table and one 1 x 1 frame.
const WIDE_GIF = Buffer.concat([Buffer.from('GIF89a'), Buffer.from([
  0x40, 0x06, 0x64, 0x00, 0x80, 0x00, 0x00, 0xc0, 0x39, 0x2b, 0xff, 0xff, 0xff,
  0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b,
])]);

// Stands in for the desktop window's script object and records what the page asks of it.
function installFakeDesktopWindow() {
  window.desktopCalls = [];
  window.zelkDesk = {
    hide: async () => { window.desktopCalls.push('hide'); return true; },
    minimize: async () => { window.desktopCalls.push('minimize'); return true; },
  };
}

// Init scripts are shipped to the page as source, so the helpers travel as text.
const installPageHelpers = `(${installTestImageMaker})(); (${installFakeDesktopWindow})();`;

// Pastes files the way a browser delivers a clipboard image: as a paste event on the input.
function paste(page, selector, files) {
  return page.evaluate(async ({ target, pictures }) => {
    const transfer = new DataTransfer();
    for (const picture of pictures) transfer.items.add(await makeTestImage(picture.width, picture.height, picture.name));
    document.querySelector(target).dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
  }, { target: selector, pictures: files });
}

const savedPaths = (text) => [...text.matchAll(/^ {5}文件路径: (.*)$/gm)].map((match) => match[1]);

test('a classic reply with a pasted image and a picked file reaches the agent, and the window tucks away', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const call = await report(session, { summary: '请检查界面' }, port);
    const page = await openZelkPage(browser, port, { init: installPageHelpers });

    await page.fill('#feedback', '按钮颜色不对');
    await paste(page, '#feedback', [{ width: 30, height: 20, name: '' }]);
    await page.setInputFiles('#fileInput', { name: 'notes.txt', mimeType: 'text/plain', buffer: NOTES });
    await page.waitForSelector('#previewContainer .image-preview-item');
    await page.waitForSelector('#classicFilePreview .chat-file-chip');
    assert.equal(await page.inputValue('#feedback'), '按钮颜色不对', 'pasting an image pastes no text');
    assert.equal(await page.textContent('#imageCount'), '已添加 1 张图片（点击图片可放大查看）');
    assert.equal(await page.textContent('#classicFilePreview .file-name'), 'notes.txt');
    assert.equal(await page.textContent('#classicFilePreview .file-size'), `(${NOTES.length} B)`);
    const pasted = await page.evaluate(() => Attachments.held.images[0]);
    assert.match(pasted.name, /^paste_\d{13}\.png$/);

    await page.press('#feedback', 'Control+Enter');
    const result = await call.answered;
    const text = result.content[0].text;
    assert.match(text, /\n=== 用户反馈 ===\n按钮颜色不对\n/);
    assert.match(text, new RegExp(`1\\. ${pasted.name} \\(image/png`));
    assert.deepEqual(result.content.slice(1), [{ type: 'image', data: pasted.data, mimeType: 'image/png' }]);
    const [saved] = savedPaths(text);
    assert.deepEqual(await readFile(saved), NOTES);

    await page.waitForSelector('#success-msg', { state: 'visible' });
    assert.equal(await page.textContent('#success-msg'), '✅ 信息已发送！');
    assert.equal(await page.inputValue('#feedback'), '');
    assert.equal(await page.locator('#previewContainer .image-preview-item, #classicFilePreview .chat-file-chip').count(), 0);
    assert.equal(await page.textContent('#submitBtn'), '➤');
    // The auto-minimize switch is on at load: the desktop window is asked to hide itself.
    await page.waitForFunction(() => window.desktopCalls.length === 1);
    assert.deepEqual(await page.evaluate(() => window.desktopCalls), ['hide']);
    await page.waitForSelector('#success-msg', { state: 'hidden', timeout: 5000 });
  });
});

test('a report arriving before the window tucks away keeps the window on screen', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const first = await report(session, { summary: '第一份报告' }, port);
    const page = await openZelkPage(browser, port, { init: installPageHelpers });
    // The next report follows the reply at once: its push arrives well inside the pause
    // before the window would tuck away.
    await page.fill('#feedback', '好');
    await page.press('#feedback', 'Control+Enter');
    await first.answered;
    const second = await report(session, { summary: '第二份报告' }, port);
    await page.waitForFunction(() => document.querySelector('#combinedSummaryContent')?.textContent.includes('第二份报告'));
    await page.waitForTimeout(1000);
    assert.deepEqual(await page.evaluate(() => window.desktopCalls), [], 'the new report stays on screen');
    await submit(port, { feedback: '收到' });
    await second.answered;
  });
});

test('a chat reply shows the user\'s bubble: a file by glyph and name, images alone as [图片]', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    let call = await report(session, { summary: '第一份' }, port);
    const page = await openZelkPage(browser, port, { init: installPageHelpers });
    await chooseChatStyle(page, 'chat');

    await page.setInputFiles('#chatFileInput', { name: 'plan.md', mimeType: 'text/markdown', buffer: Buffer.from('# plan') });
    await page.waitForSelector('#chatFilePreview .chat-file-chip');
    await page.click('#chatSendBtn');
    const bubble = '#chatMessages .chat-bubble.user:last-child';
    await page.waitForSelector(bubble);
    assert.equal(await page.textContent(`${bubble} .summary-markdown`), '📃 plan.md');
    let result = await call.answered;
    assert.match(result.content[0].text, /1\. plan\.md \(text\/markdown, /);
    assert.equal(await page.isVisible('#chatFilePreview'), false);

    call = await report(session, { summary: '第二份' }, port);
    await paste(page, '#chatFeedback', [{ width: 8, height: 8, name: 'a.png' }, { width: 9, height: 9, name: 'b.png' }]);
    await page.waitForFunction(() => document.querySelectorAll('#chatFilePreview .chat-img-chip').length === 2);
    assert.deepEqual(await page.$$eval('#chatFilePreview .chat-img-chip .file-name', (names) => names.map((n) => n.textContent)).then((n) => n.sort()), ['a.png', 'b.png']);
    // The same images show among the classic thumbnails.
    assert.equal(await page.locator('#previewContainer .image-preview-item').count(), 2);
    await page.press('#chatFeedback', 'Control+Enter');
    await page.waitForFunction(() => document.querySelector('#chatMessages .chat-bubble.user:last-child .summary-markdown').textContent === '[图片]');
    assert.equal(await page.textContent(`${bubble} .bubble-image-count`), '\u{1F4CE} 2 张图片');
    result = await call.answered;
    assert.equal(result.content.filter((item) => item.type === 'image').length, 2);
    // A chat send never hides the desktop window.
    assert.deepEqual(await page.evaluate(() => window.desktopCalls), []);
  });
});

test('stop releases the waiting call; with nothing waiting it is disabled and sends nothing', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const call = await report(session, { summary: '长任务' }, port);
    const page = await openZelkPage(browser, port);
    const stopRequests = [];
    page.on('request', (request) => { if (request.url().endsWith('/api/stop')) stopRequests.push(request.method()); });
    await chooseChatStyle(page, 'chat');
    await page.fill('#chatFeedback', '开始长任务');
    await page.click('#chatSendBtn');
    await call.answered;
    // The agent is at work: no call waits, so stop has nothing to release.
    await page.waitForFunction(() => document.getElementById('chatStopBtn').disabled);
    assert.ok(!(await page.$('#chatStopBtn.active')));

    const next = await report(session, { summary: '进行中' }, port);
    await page.waitForSelector('#chatStopBtn.active:not([disabled])');
    assert.equal(await page.isEnabled('#classicStopBtn'), true);
    await page.click('#chatStopBtn');
    const stopped = await next.answered;
    assert.match(stopped.content[0].text, /用户主动停止了当前任务/);
    const lastBubble = '#chatMessages .chat-bubble:last-child .summary-markdown';
    await page.waitForFunction((s) => document.querySelector(s)?.textContent === '[已停止] 用户中止了当前任务', lastBubble);
    assert.equal(await page.isVisible('#chatTyping'), false);
    await page.waitForFunction(() => document.getElementById('chatStopBtn').disabled);
    assert.equal(await page.getAttribute('#chatStopBtn', 'aria-label'), '停止当前任务');

    const count = await page.locator('#chatMessages .chat-bubble').count();
    await page.click('#chatStopBtn', { force: true });
    await page.waitForTimeout(300);
    assert.equal(await page.locator('#chatMessages .chat-bubble').count(), count);
    assert.deepEqual(stopRequests, ['POST']);
  });
});

test('a reply while no call waits is queued, told truthfully, and handed to the next call', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const page = await openZelkPage(browser, port, { init: installPageHelpers });
    await chooseChatStyle(page, 'chat');
    const lastAiBubble = '#chatMessages .chat-bubble.ai:last-child .summary-markdown';

    // The agent's client is attached and at work: the reply will come with its next report.
    await page.fill('#chatFeedback', '稍后处理这个');
    await page.click('#chatSendBtn');
    await page.waitForSelector('#success-msg', { state: 'visible' });
    assert.equal(await page.textContent('#success-msg'), '📨 消息已暂存！将随 AI 的下一份报告送达');
    assert.equal(await page.textContent(lastAiBubble), '⏳ AI 仍在工作，消息已暂存，将随下一份报告送达 AI。');
    assert.equal(await page.isVisible('#chatTyping'), false);
    assert.equal((await getJson(port, '/api/session-status')).has_pending, true);
    await page.waitForFunction(() => document.querySelector('#topStatusIndicator .status-text').textContent === 'AI 正在工作 · 回复已暂存');
    await waitForStatus(page, 'waiting');

    // Seen from a page whose server has no agent attached, the same queuing says so.
    await page.route('**/api/session-status', (route) => route.fulfill({
      contentType: 'application/json', body: '{"waiting":false,"has_pending":true,"mcp_connected":false}' }));
    await page.fill('#chatFeedback', '还有这个');
    await page.click('#chatSendBtn');
    await page.waitForFunction((s) => document.querySelector(s)?.textContent.startsWith('⚠️'), lastAiBubble);
    assert.equal(await page.textContent(lastAiBubble), '⚠️ AI 当前未连接，消息已暂存。\nAI 下次连接时将自动收到您的消息。');
    await page.waitForFunction(() => document.querySelector('#success-msg').textContent === '📨 消息已暂存！AI 下次连接时将自动收到您的消息');
    await page.unroute('**/api/session-status');

    const next = await session.client.callTool({ name: 'zelk_back', arguments: { summary: '回来了' } });
    // The web service keeps one queued reply, the latest.
    assert.match(next.content[0].text, /\n=== 用户反馈 ===\n还有这个\n/);
    assert.deepEqual(await page.evaluate(() => window.desktopCalls), [], 'a queued reply keeps the window');
  });
});

test('a failed send keeps text and attachments, and the same reply goes out on retry', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const call = await report(session, { summary: '请回复' }, port);
    const page = await openZelkPage(browser, port, { init: installPageHelpers });
    const alerts = [];
    page.on('dialog', (dialog) => { alerts.push(dialog.message()); dialog.accept(); });

    await page.route('**/submit', (route) => route.abort('connectionreset'));
    await page.fill('#feedback', '重试的回复');
    await paste(page, '#feedback', [{ width: 5, height: 5, name: 'shot.png' }]);
    await page.waitForSelector('#previewContainer .image-preview-item');
    await page.click('#submitBtn');
    await page.waitForFunction(() => !document.getElementById('submitBtn').disabled);
    assert.deepEqual(alerts, ['发送失败，请重试']);
    assert.equal(await page.inputValue('#feedback'), '重试的回复');
    assert.equal(await page.locator('#previewContainer .image-preview-item').count(), 1);
    assert.equal(await page.textContent('#submitBtn'), '➤');

    await page.unroute('**/submit');
    await page.click('#submitBtn');
    const result = await call.answered;
    assert.match(result.content[0].text, /\n=== 用户反馈 ===\n重试的回复\n/);
    assert.equal(result.content.filter((item) => item.type === 'image').length, 1);

    // An empty send is refused in place: a red border for a moment and no request.
    await page.click('#submitBtn');
    assert.equal(await page.$eval('#feedback', (input) => input.style.borderColor), 'rgb(255, 68, 68)');
    assert.equal((await getJson(port, '/api/session-status')).has_pending, false);
  });
});

test('attachment limits: count, type and size, scaling through a canvas, and the image viewer', async () => {
  await withServerAndBrowser(async (session, browser) => {
    const port = await openConversation(session);
    const settings = await httpRequest(port, 'POST', '/api/settings', { body: { image_size_limit: 1000 } });
    assert.equal(settings.body.image_size_limit, 1000);
    const page = await openZelkPage(browser, port, { init: installPageHelpers });
    await page.waitForFunction(() => State.get('currentSettings').image_size_limit === 1000);
    const alerts = [];
    page.on('dialog', (dialog) => { alerts.push(dialog.message()); dialog.accept(); });

    const outcome = await page.evaluate(async (gifBase64) => {
      const sized = (bytes, name, type) => new File([new Uint8Array(bytes)], name, { type });
      const decodedSize = async (attachment) => {
        const picture = new Image();
        picture.src = Attachments.imageDataUrl(attachment);
        await picture.decode();
        return [picture.naturalWidth, picture.naturalHeight];
      };
      const until = async (condition) => {
        for (let waited = 0; !condition() && waited < 15000; waited += 50) await new Promise((r) => setTimeout(r, 50));
      };
      const result = {};
      const held = Attachments.held;

      const big = await makeTestImage(4000, 3000, 'big.png');
      const small = await makeTestImage(800, 600, 'small.png');
      const gif = new File([Uint8Array.from(atob(gifBase64), (c) => c.charCodeAt(0))], 'anim.gif', { type: 'image/gif' });
      Attachments.processAllFiles([big, small, gif]);
      await until(() => held.images.length === 3);
      const byName = Object.fromEntries(held.images.map((image) => [image.name, image]));
      result.big = await decodedSize(byName['big.png']);
      result.small = await decodedSize(byName['small.png']);
      result.smallUnchanged = byName['small.png'].data === btoa(String.fromCharCode(...new Uint8Array(await small.arrayBuffer())));
      result.gif = [byName['anim.gif'].mimeType, ...(await decodedSize(byName['anim.gif']))];

      State.get('currentSettings').image_size_limit = 0;
      held.images = [];
      Attachments.processAllFiles([sized(10 * 1048576, 'edge.png', 'image/png'), sized(10 * 1048576 + 1, 'over.png', 'image/png'),
        sized(10, 'vector.svg', 'image/svg+xml'), sized(10, 'scan.tiff', 'image/tiff'),
        sized(50 * 1048576, 'edge.zip', 'application/zip'), sized(50 * 1048576 + 1, 'over.zip', 'application/zip')]);
      await until(() => held.images.length === 1 && held.files.length === 1);
      result.sizes = [held.images.map((i) => i.name), held.files.map((f) => f.name)];

      held.images = Array.from({ length: 19 }, (_, i) => ({ data: '', mimeType: 'image/png', name: `held${i}.png` }));
      held.files = [];
      const drop = new DataTransfer();
      for (const name of ['x.png', 'y.png', 'z.png']) drop.items.add(await makeTestImage(4, 4, name));
      document.getElementById('uploadArea').dispatchEvent(new DragEvent('drop', { dataTransfer: drop, bubbles: true, cancelable: true }));
      await until(() => held.images.length === 20);
      result.afterDrop = held.images.length;
      result.sizeTexts = [1023, 1024, 1048576].map(Attachments.formatFileSize);
      result.icons = ['a.PDF', 'b.tar.gz', 'Makefile', 'c.kt', 'd.svg', 'e.wav'].map(Attachments.getFileIcon);
      return result;
    }, WIDE_GIF.toString('base64'));

    assert.deepEqual(outcome.big, [1000, 750]);
    assert.deepEqual(outcome.small, [800, 600]);
    assert.equal(outcome.smallUnchanged, true);
    assert.deepEqual(outcome.gif, ['image/png', 1000, 63]);
    assert.deepEqual(outcome.sizes, [['edge.png'], ['edge.zip']]);
    assert.equal(outcome.afterDrop, 20);
    assert.deepEqual(outcome.sizeTexts, ['1023 B', '1.0 KB', '1.0 MB']);
    assert.deepEqual(outcome.icons, ['📄', '📦', '📎', '💻', '🖼️', '🎵']);
    assert.deepEqual(alerts, [
      'over.png 超过 10MB', '不支持: vector.svg', '不支持: scan.tiff', 'over.zip 超过 50MB 限制',
      '最多 20 张图片', '最多 20 张图片',
    ]);

    // The viewer opens from a thumbnail and closes on Escape and on its backdrop.
    await page.evaluate(() => { const held = Attachments.held; held.images = held.images.slice(-1); Attachments.renderPreviews(); });
    await page.click('#previewContainer .image-preview-item img');
    await page.waitForSelector('#imageModal.active');
    assert.equal(await page.textContent('#imageModalName'), 'x.png');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#imageModal', { state: 'hidden' });
    await page.click('#previewContainer .image-preview-item img');
    await page.mouse.click(10, 10);
    await page.waitForSelector('#imageModal', { state: 'hidden' });
  });
});
