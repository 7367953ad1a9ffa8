// Page-wide keys and the help dialog, Escape, the page's own context menu, and the zoom
// that is remembered across reloads.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startClient, submit } from '../support/zelk.mjs';
import { launchBrowser, openZelkPage } from '../support/browser.mjs';
import { openConversation, report } from './fixture.mjs';

let session;
let browser;
let port;
let waiting;

before(async () => {
  session = await startClient();
  port = await openConversation(session);
  waiting = (await report(session, { summary: '# 面板\n\n第一段文字。\n\n第二段文字。' }, port)).answered;
  browser = await launchBrowser({ viewport: { width: 1000, height: 700 } });
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await browser.context.clock.install();
});

after(async () => {
  await submit(port, { feedback: '好' }).catch(() => {});
  await waiting?.catch(() => {});
  await browser?.close();
  await session?.close();
});

async function openPage() {
  const page = await openZelkPage(browser, port);
  await page.waitForFunction(() => document.getElementById('combinedSummaryContent').textContent.includes('第一段'));
  return page;
}

// Whether the page's own key handling cancels a key press, sent as the browser would send it.
function keyCancelled(page, key, modifiers = {}) {
  return page.evaluate(([k, m]) => {
    const event = new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...m });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  }, [key, modifiers]);
}

test('browser keys are blocked, Ctrl+Shift+R is not, and the dialogs open from the keyboard and close with Escape', async () => {
  const page = await openPage();
  const cases = [
    ['F5', {}, true], ['r', { ctrlKey: true }, true], ['p', { ctrlKey: true }, true], ['g', { ctrlKey: true }, true],
    ['f', { ctrlKey: true }, true], ['R', { ctrlKey: true, shiftKey: true }, false], ['N', { ctrlKey: true, shiftKey: true }, true],
    ['r', {}, false], ['Enter', { ctrlKey: true }, false],
  ];
  for (const [key, modifiers, cancelled] of cases) {
    assert.equal(await keyCancelled(page, key, modifiers), cancelled, `${JSON.stringify(modifiers)} ${key}`);
  }

  // Count the history panel's openings and closings to see that each key reaches it exactly once.
  await page.evaluate(() => {
    window.historyToggles = 0;
    for (const name of ['toggleHistoryPanel', 'close']) {
      const original = HistoryPanel[name];
      HistoryPanel[name] = (...args) => {
        if (name === 'toggleHistoryPanel' || HistoryPanel.visible) window.historyToggles += 1;
        return original(...args);
      };
    }
  });

  await page.focus('#combinedSummaryContent');
  const state = () => page.evaluate(() => ({
    help: document.getElementById('shortcutsModal').classList.contains('visible'),
    prompt: document.getElementById('promptModal').classList.contains('visible'),
    history: window.historyToggles,
    focus: document.activeElement.id,
  }));
  await page.keyboard.press('Control+/');
  assert.deepEqual(await state(), { help: true, prompt: false, history: 0, focus: 'shortcutsModalClose' });
  assert.deepEqual(await page.$$eval('.shortcut-row', (rows) => rows.map((row) => [row.firstChild.textContent, row.lastChild.textContent])), [
    ['提交反馈', 'Ctrl+Enter'], ['粘贴图片', 'Ctrl+V'], ['新对话', 'Ctrl+Shift+N'], ['会话历史', 'Ctrl+H'], ['快捷回复', 'Ctrl+T'], ['快捷键帮助', 'Ctrl+/'],
  ]);
  // A click on the dimmed backdrop does not close it; its close button does, and focus returns.
  await page.mouse.click(10, 10);
  assert.equal((await state()).help, true);
  await page.keyboard.press('Enter');
  assert.deepEqual(await state(), { help: false, prompt: false, history: 0, focus: 'combinedSummaryContent' });

  // Tab stays inside an open dialog.
  await page.keyboard.press('Control+t');
  assert.equal((await state()).focus, 'newPromptName');
  for (let i = 0; i < 4; i++) await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.getElementById('promptModal').contains(document.activeElement)), true);

  await page.keyboard.press('Control+/');
  await page.keyboard.press('Control+h');
  assert.deepEqual(await state(), { help: true, prompt: true, history: 1, focus: 'shortcutsModalClose' });
  await page.keyboard.press('Escape');
  assert.deepEqual(await state(), { help: false, prompt: false, history: 2, focus: 'combinedSummaryContent' });
  // Escape with nothing open leaves the history panel alone.
  await page.keyboard.press('Escape');
  assert.equal((await state()).history, 2);
  await page.close();
});

test('Ctrl+A selects the input inside an input and the message list elsewhere, also in classic style', async () => {
  const page = await openPage();
  await page.fill('#feedback', '输入框里的字');
  await page.focus('#feedback');
  await page.keyboard.press('Control+a');
  assert.deepEqual(await page.$eval('#feedback', (input) => [input.selectionStart, input.selectionEnd]), [0, 6]);
  await page.focus('#combinedSummaryContent');
  await page.keyboard.press('Control+a');
  assert.equal(await page.evaluate(() => {
    const range = window.getSelection().getRangeAt(0);
    return range.startContainer === document.getElementById('chatMessages') && range.endContainer === range.startContainer;
  }), true);
  // Escape clears it.
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.getSelection().isCollapsed), true);
  await page.close();
});

test('the context menu: items by target, kept inside the window, hidden by a scroll, and cut and paste work', async () => {
  const page = await openPage();
  // Opens the menu with a right click at (x, y) on the element and reports, in the same
  // task, whether the browser's own menu was suppressed and what the page's menu shows.
  // A scroll the page makes on its own (a settling list, a caret brought into view) would
  // otherwise hide the menu before the test looks.
  const openAt = (selector, x, y) => page.$eval(selector, (element, [cx, cy]) => {
    const event = new MouseEvent('contextmenu', { clientX: cx, clientY: cy, bubbles: true, cancelable: true });
    element.dispatchEvent(event);
    const menu = document.getElementById('customCtxMenu');
    return {
      own: event.defaultPrevented,
      shown: menu.classList.contains('show'),
      left: parseFloat(menu.style.left),
      top: parseFloat(menu.style.top),
      items: [...menu.children].map((item) => (item.classList.contains('ctx-menu-sep') ? '—'
        : `${item.dataset.action}${item.classList.contains('disabled') ? ' (off)' : ''}`)),
    };
  }, [x, y]);
  const shown = () => page.evaluate(() => document.getElementById('customCtxMenu').classList.contains('show'));
  const choose = (action) => page.$eval(`#customCtxMenu [data-action="${action}"]`, (item) => item.click());
  const width = 1000;
  const height = 700;

  await page.fill('#feedback', '剪切这几个字');
  assert.deepEqual(await openAt('#feedback', width - 5, height - 5),
    { own: true, shown: true, left: width - 160, top: height - 180, items: ['cut (off)', 'copy (off)', 'paste', '—', 'selectAllInput'] });
  assert.equal(await page.textContent('#customCtxMenu .ctx-menu-item[data-action="paste"]'), '📌粘贴');
  await page.evaluate(() => document.querySelector('.combined-summary').dispatchEvent(new Event('scroll')));
  assert.equal(await shown(), false);

  // Not every input: a file input and the space outside bubbles keep the browser's menu.
  for (const selector of ['#fileInput', '#combinedSummaryContent']) {
    assert.deepEqual(await openAt(selector, 50, 50).then(({ own, shown: open }) => [own, open]), [false, false], selector);
  }

  // Cutting through the menu removes the selection, leaves the caret there and tells the listeners.
  await page.evaluate(() => Views.applyChatStyle('chat'));
  await page.fill('#chatFeedback', '第一行\n第二行\n第三行\n第四行');
  const tall = await page.$eval('#chatFeedback', (input) => input.offsetHeight);
  await page.$eval('#chatFeedback', (input) => input.setSelectionRange(3, input.value.length));
  assert.deepEqual((await openAt('#chatFeedback', 200, 300)).items, ['cut', 'copy', 'paste', '—', 'selectAllInput']);
  await choose('cut');
  assert.deepEqual(await page.$eval('#chatFeedback', (input) => [input.value, input.selectionStart]), ['第一行', 3]);
  assert.ok(await page.$eval('#chatFeedback', (input) => input.offsetHeight) < tall);
  assert.equal(await shown(), false);
  await openAt('#chatFeedback', 200, 300);
  await choose('paste');
  await page.waitForFunction(() => document.getElementById('chatFeedback').value === '第一行\n第二行\n第三行\n第四行');

  // On a bubble: copy needs a selection; select all spans the rendered bubbles; bottom reserve 140.
  await page.evaluate(() => window.getSelection().removeAllRanges());
  assert.deepEqual(await openAt('#chatMessages .chat-bubble .summary-markdown', width - 1, height - 1),
    { own: true, shown: true, left: width - 160, top: height - 140, items: ['copy (off)', '—', 'selectAll'] });
  await choose('selectAll');
  const selected = await page.evaluate(() => window.getSelection().toString());
  assert.match(selected, /准备就绪[\s\S]*第二段文字。/);
  assert.deepEqual((await openAt('#chatMessages .chat-bubble .summary-markdown', 100, 100)).items, ['copy', '—', 'selectAll']);
  // A real press on the item must not drop the selection it is about to copy.
  await page.click('#customCtxMenu [data-action="copy"]');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), selected);
  // An outside click and Escape hide it too.
  await openAt('#chatMessages .chat-bubble .summary-markdown', 100, 100);
  await page.mouse.click(500, 20);
  assert.equal(await shown(), false);
  await openAt('#chatMessages .chat-bubble .summary-markdown', 100, 100);
  await page.keyboard.press('Escape');
  assert.equal(await shown(), false);
  await page.close();
});

test('zoom: steps of 10 between 50 and 200, stored, restored at load without showing the controls', async () => {
  const page = await openPage();
  await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 1000);
  const zoom = () => page.evaluate(() => ({
    body: document.body.style.zoom,
    texts: [...document.querySelectorAll('.zoom-level-text')].map((text) => text.textContent),
    stored: localStorage.getItem('corvane_zoom'),
    visible: [...document.querySelectorAll('.zoom-control')].map((control) => control.classList.contains('visible')),
  }));
  const at = (percent, visible) => ({ body: String(percent / 100), texts: [`${percent}%`, `${percent}%`], stored: String(percent), visible: [visible, visible] });
  assert.equal(await page.evaluate(() => localStorage.getItem('corvane_zoom')), null);

  const plus = '#zoomControlClassic .zoom-btn:nth-of-type(2)';
  await page.evaluate(() => Zoom.showZoomControl());
  for (let i = 0; i < 11; i++) await page.click(plus);
  assert.deepEqual(await zoom(), at(200, true));
  // Ctrl+wheel away from the user at 200 stays at 200; towards the user steps down.
  const wheel = (deltaY, ctrlKey = true) => page.evaluate(([d, c]) => {
    const event = new WheelEvent('wheel', { deltaY: d, ctrlKey: c, bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  }, [deltaY, ctrlKey]);
  assert.equal(await wheel(-100), true);
  assert.deepEqual(await zoom(), at(200, true));
  assert.equal(await wheel(100), true);
  assert.deepEqual(await zoom(), at(190, true));
  assert.equal(await wheel(100, false), false);
  assert.deepEqual(await zoom(), at(190, true));
  for (let i = 0; i < 16; i++) await page.evaluate(() => Zoom.zoomChange(-10));
  assert.deepEqual(await zoom(), at(50, true));

  // The controls stay until 1.5 s after the last change.
  await page.clock.runFor(1499);
  assert.deepEqual((await zoom()).visible, [true, true]);
  await page.evaluate(() => Zoom.zoomChange(10));
  await page.clock.runFor(1499);
  assert.deepEqual(await zoom(), at(60, true));
  await page.clock.runFor(1);
  assert.deepEqual(await zoom(), at(60, false));
  await page.evaluate(() => Zoom.showZoomControl());
  await page.click('#zoomControlClassic .zoom-btn:nth-of-type(3)');
  assert.deepEqual(await zoom(), at(100, true));
  await page.clock.resume();

  // Restored at load as stored, even beyond the limits, and clamped by the next change.
  for (const [stored, applied] of [['300', 300], ['70', 70], ['abc', 100], ['0', 100]]) {
    await page.evaluate((value) => localStorage.setItem('corvane_zoom', value), stored);
    await page.reload();
    await page.waitForFunction(() => typeof Zoom === 'object');
    const restored = await zoom();
    assert.deepEqual([restored.body, restored.texts, restored.visible], [String(applied / 100), [`${applied}%`, `${applied}%`], [false, false]], stored);
  }
  await page.evaluate(() => localStorage.setItem('corvane_zoom', '300'));
  await page.reload();
  await page.waitForFunction(() => typeof Zoom === 'object');
  await page.evaluate(() => Zoom.zoomChange(10));
  assert.equal((await zoom()).stored, '200');
  await page.evaluate(() => localStorage.removeItem('corvane_zoom'));
  await page.close();
});

// Where the reply box of the view in use lies once the user has scrolled down with the
// wheel over the view, as far as the page lets him.
async function replyBoxAfterScrolling(page) {
  await page.evaluate(() => window.scrollTo(0, 0));
  const point = await page.evaluate(() => {
    const section = document.querySelector(State.get('currentChatStyle') === 'chat' ? '.chat-main' : '.feedback-section').getBoundingClientRect();
    return { x: section.left + section.width / 2, y: Math.min(innerHeight - 10, section.top + section.height / 2) };
  });
  await page.mouse.move(point.x, point.y);
  for (let i = 0; i < 4; i++) await page.mouse.wheel(0, 1500);
  // The part of the box between the fixed status bar and the window's bottom edge.
  return page.evaluate(() => {
    const input = document.getElementById(State.get('currentChatStyle') === 'chat' ? 'chatFeedback' : 'feedback');
    const box = input.getBoundingClientRect();
    const from = Math.max(box.top, document.querySelector('.top-status-bar').getBoundingClientRect().bottom);
    const to = Math.min(box.bottom, innerHeight);
    return {
      top: Math.round(box.top), bottom: Math.round(box.bottom), height: innerHeight,
      shown: to - from >= Math.min(box.height, 40)
        && document.elementFromPoint(box.left + box.width / 2, (from + to) / 2) === input,
    };
  });
}

test('at every zoom step from 50 to 200 the reply box can be reached, in both views, wide and narrow', async () => {
  const page = await openPage();
  await page.evaluate(() => { ChatList.addBubble('ai', Array.from({ length: 60 }, (_, i) => `第 ${i} 行`).join('\n\n'), null, 0); });
  const stuck = [];
  for (const [width, height] of [[1280, 800], [480, 800], [1000, 560]]) {
    await page.setViewportSize({ width, height });
    for (const style of ['chat', 'classic']) {
      await page.evaluate((s) => Views.applyChatStyle(s), style);
      await page.evaluate(() => Zoom.zoomChange(50 - Zoom.current()));
      for (let percent = 50; percent <= 200; percent += 10) {
        // Ctrl with the wheel, as the user zooms.
        if (percent > 50) {
          await page.keyboard.down('Control');
          await page.mouse.wheel(0, -100);
          await page.keyboard.up('Control');
        }
        assert.equal(await page.evaluate(() => Zoom.current()), percent);
        const box = await replyBoxAfterScrolling(page);
        if (!box.shown) {
          stuck.push(`${width}x${height} ${style} ${percent}%: ${box.top}..${box.bottom} of ${box.height}`);
        }
      }
    }
  }
  assert.deepEqual(stuck, []);
  await page.evaluate(() => { Zoom.zoomReset(); localStorage.removeItem('corvane_zoom'); Views.applyChatStyle('classic'); });
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.close();
});
