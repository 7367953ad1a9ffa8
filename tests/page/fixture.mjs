// What the page suites share: a real server driven by the SDK client, a browser, and
// zelk_back calls that the test answers through the page.
import { callZelkBack, startClient, submit, waitUntilWaiting } from '../support/zelk.mjs';
import { launchBrowser } from '../support/browser.mjs';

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
