// Headless Chromium for the page suites: Debian's own build driven by playwright-core,
// a fresh profile per browser, and pages that keep what they printed to the console.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.CHROMIUM_BIN || '/usr/bin/chromium';

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
];

// Further context options (locale, timezoneId, ...) pass through to the browser context.
export async function launchBrowser({ viewport = { width: 1400, height: 900 }, ...contextOptions } = {}) {
  const profile = await mkdtemp(path.join(os.tmpdir(), 'zelk-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_ARGS,
    viewport,
    ...contextOptions,
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page the web service serves; `pageErrors` collects uncaught script errors.
// `init` (a function with `initArg`, or script text) runs in the page before its own script.
export async function openZelkPage(browser, port, { route = '/', init, initArg } = {}) {
  const page = await browser.context.newPage();
  page.pageErrors = [];
  page.on('pageerror', (error) => page.pageErrors.push(error.message));
  if (init) await page.addInitScript(init, initArg);
  await page.goto(`http://127.0.0.1:${port}${route}`);
  await page.waitForFunction(() => typeof PushChannel === 'object');
  return page;
}

// Waits until the page reports a state class on its status indicator.
export function waitForStatus(page, stateClass, timeout = 10_000) {
  return page.waitForFunction(
    (cls) => document.getElementById('topStatusIndicator')?.classList.contains(cls),
    stateClass, { timeout });
}

// Chooses a view style the way a person does: through the select on the settings tab.
export async function chooseChatStyle(page, style) {
  if (style === 'chat') await page.click('.tab-button[data-tab="settings"]');
  else await page.click('.chat-sidebar-bottom .sidebar-bottom-btn:nth-child(2)');
  await page.selectOption('#setting-chat_style', style);
  await page.waitForFunction((chat) => document.body.classList.contains('chat-mode') === chat, style === 'chat');
  // The chat view reloads its list from the server: a bubble added before that ends is replaced.
  await page.evaluate(() => ChatList.whenRendered());
}
