// What the page suites share: a real server driven by the SDK client, a browser, and
// zelk_back calls that the test answers through the page.
import { createRequire } from 'node:module';
import { callZelkBack, startClient, submit, waitUntilWaiting } from '../support/zelk.mjs';
import { launchBrowser, openZelkPage } from '../support/browser.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

export async function withServerAndBrowser(body) {
  const session = await startClient();
  const browser = await launchBrowser();
  try {
    await body(session, browser);
  } finally {
    await browser.close();
    await session.close();
  }
}

// Starts a zelk_back call and, once the server waits for the user, hands back the call
// (wrapped, so that awaiting this does not await the call itself).
export async function report(session, args, port) {
  const call = callZelkBack(session.client, args);
  call.catch(() => {});  // a failing test closes the server under a waiting call
  await waitUntilWaiting(port ?? await session.webPort());
  return { answered: call };
}

// The first call of a conversation waits in standby; answering it opens the conversation,
// so that later reports show as reports. Returns the web port.
export async function openConversation(session, args = {}) {
  const opening = await report(session, { summary: '准备就绪', ...args });
  const port = await session.webPort();
  await submit(port, { feedback: '开始' });
  await opening.answered;
  return port;
}

// For a suite whose tests all look at one waiting report: a server with an open
// conversation, the report waiting for the user, and a page on it. close() answers the
// report and shuts everything down.
export async function openWaitingReport(args, { opening = {}, permissions = [] } = {}) {
  const session = await startClient();
  const port = await openConversation(session, opening);
  const waiting = (await report(session, args, port)).answered;
  const browser = await launchBrowser();
  if (permissions.length) await browser.context.grantPermissions(permissions);
  const page = await openZelkPage(browser, port);
  return {
    session, port, browser, page,
    async close() {
      await submit(port, { feedback: '好' }).catch(() => {});
      await waiting.catch(() => {});
      await browser.close();
      await session.close();
    },
  };
}

// Runs in the page: an image file of the given size drawn on a canvas.
export function installTestImageMaker() {
  window.makeTestImage = async (width, height, name, type = 'image/png') => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    context.fillStyle = '#c0392b';
    context.fillRect(0, 0, width, height);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, type));
    return new File([blob], name, { type: blob.type });
  };
}

// The serious and critical findings of axe on the page as it stands (or on one part of it).
export async function axeFindings(page, context = null) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: AXE });
  const violations = await page.evaluate(async (where) => (await window.axe.run(where ?? document, { resultTypes: ['violations'] })).violations, context);
  return violations.filter((v) => ['serious', 'critical'].includes(v.impact))
    .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
}
