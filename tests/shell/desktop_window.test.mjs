// The desktop window on a private X display: the real program, the real window library and
// WebKit, watched from outside through the X server.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync } from 'node:fs';
import { mkdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { descendants } from '../support/processes.mjs';
import {
  closeWindow, findWindow, pressKeys, screenshot, startWindowManager, startXvfb, windowManagerUnavailable, windowState,
  windowTestsUnavailable,
} from '../support/x_display.mjs';
import {
  callZelkBack, makeHome, serverEnv, sleep, startClient, storageDir, submit, waitFor, waitUntilWaiting, zelkBinary,
} from '../support/zelk.mjs';

const skip = windowTestsUnavailable();
const SHOTS = fileURLToPath(new URL('../.tmp/', import.meta.url));
const TOOLKIT = /lib(gtk-3|gdk-3|webkit2gtk|javascriptcoregtk)[^/]*\.so/;

const mappedLibraries = async (pid) => (await readFile(`/proc/${pid}/maps`, 'utf8'))
  .split('\n').filter((line) => TOOLKIT.test(line));


const alive = (pid) => existsSync(`/proc/${pid}`);

// Waits until the window of this display is in `state`; an unmapped window may not exist yet.
async function waitForWindow(display, state, timeout = 15_000) {
  return waitFor(async () => {
    const id = await findWindow(display, 0).catch(() => null);
    if (!id) return state === 'unmapped' ? 'none' : null;
    return (await windowState(display, id)) === state ? id : null;
  }, { timeout, what: `the window to be ${state}` });
}

// The next report brings back the window `id`, and the answer to it reaches the agent.
async function secondReportBringsBack(display, session, port, id) {
  const second = callZelkBack(session.client, { summary: 'second report', model_name: 'Test Model' });
  await waitUntilWaiting(port);
  assert.equal(await waitForWindow(display, 'viewable'), id, 'the same window comes back');
  await submit(port, { feedback: 'second answer' });
  assert.match((await second).content[0].text, /second answer/);
}

describe('server mode with a display', { skip }, () => {
  let xvfb;
  before(async () => { xvfb = await startXvfb(); });
  after(async () => { await xvfb?.stop(); });

  test('hidden until the first report, shown by it, hidden by close, shown again by the next call', async () => {
    const session = await startClient({ env: { DISPLAY: xvfb.display } });
    try {
      const port = await session.webPort();
      assert.ok((await mappedLibraries(session.pid)).length > 0, 'the window library should be loaded');
      await sleep(1000);
      assert.equal(await findWindow(xvfb.display, 0).catch(() => null), null, 'no window before the first call');

      const first = callZelkBack(session.client, {
        summary: '# Window check\n\nThe report shows **in the desktop window**.\n\n| step | result |\n|---|---|\n| show | ok |',
        model_name: 'Test Model',
      });
      await waitUntilWaiting(port);
      const id = await waitForWindow(xvfb.display, 'viewable');
      await sleep(3000); // let the page settle (status bar, model name) before the picture is taken
      await mkdir(SHOTS, { recursive: true });
      await screenshot(xvfb.display, path.join(SHOTS, 'desktop-window-report.png'));
      await submit(port, { feedback: 'first answer' });
      assert.match((await first).content[0].text, /first answer/);

      await closeWindow(xvfb.display, id);
      await waitForWindow(xvfb.display, 'unmapped');
      assert.ok(alive(session.pid), 'closing the window must not end a server');

      await secondReportBringsBack(xvfb.display, session, port, id);
    } finally {
      await session.close();
    }
  });

  test('the editor closing stdin ends the process at once with code 0, window open and a call waiting', async () => {
    const session = await startClient({ env: { DISPLAY: xvfb.display } });
    const { pid, home } = session;
    try {
      const port = await session.webPort();
      const call = callZelkBack(session.client, { summary: 'waiting while the editor leaves' }).catch(() => null);
      await waitUntilWaiting(port);
      await waitForWindow(xvfb.display, 'viewable');
      const helpers = await descendants(pid);
      assert.ok(helpers.length > 0, 'the web view runs helper processes');

      const exited = once(session.transport._process, 'exit');
      const closedAt = Date.now();
      session.transport._process.stdin.end();
      const [code, signal] = await exited;
      assert.deepEqual({ code, signal }, { code: 0, signal: null });
      assert.ok(Date.now() - closedAt < 2000, `took ${Date.now() - closedAt} ms`);
      assert.ok(existsSync(path.join(storageDir(home), 'active_port')), 'the port file stays');
      await waitFor(() => helpers.every((helper) => !alive(helper)), { timeout: 10_000, what: 'the helpers to end' });
      await call;
    } finally {
      await session.close().catch(() => {});
      await rm(home, { recursive: true, force: true });
    }
  });

  test('the web view helpers do not inherit our blocked stop signals, and a stop signal still ends us', async () => {
    const session = await startClient({ env: { DISPLAY: xvfb.display } });
    try {
      const port = await session.webPort();
      const call = callZelkBack(session.client, { summary: 'helpers and signals' }).catch(() => null);
      await waitUntilWaiting(port);
      await waitForWindow(xvfb.display, 'viewable');
      const helpers = await descendants(session.pid);
      assert.ok(helpers.length >= 2, 'a web process and a network process');
      for (const helper of helpers) {
        assert.equal(await blockedSignals(helper) & STOP_SIGNAL_BITS, 0n, `helper ${helper} blocks stop signals`);
      }

      const exited = once(session.transport._process, 'exit');
      session.transport._process.kill('SIGTERM');
      const [code, signal] = await exited;
      assert.deepEqual({ code, signal }, { code: null, signal: 'SIGTERM' });
      await waitFor(() => helpers.every((helper) => !alive(helper)), { timeout: 10_000, what: 'the helpers to end' });
      await call;
    } finally {
      await session.close().catch(() => {});
    }
  });
});

// Bits of SIGHUP, SIGINT and SIGTERM in a /proc status signal mask.
const STOP_SIGNAL_BITS = (1n << 0n) | (1n << 1n) | (1n << 14n);

async function blockedSignals(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return BigInt(`0x${/^SigBlk:\s+([0-9a-f]+)/m.exec(status)[1]}`);
}

describe('server mode without a usable display runs headless', () => {
  const cases = [
    { name: 'no DISPLAY', env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined }, toolkitMapped: false },
    { name: 'empty DISPLAY', env: { DISPLAY: '', WAYLAND_DISPLAY: '' }, toolkitMapped: false },
    // The library (when built) is tried and finds no display: MCP is served all the same.
    { name: 'DISPLAY of no X server', env: { DISPLAY: ':31999' },
      toolkitMapped: existsSync(path.join(path.dirname(zelkBinary()), 'libdeskshell.so')) },
  ];
  for (const { name, env, toolkitMapped } of cases) {
    test(name, async () => {
      const session = await startClient({ env });
      try {
        const info = await session.client.callTool({ name: 'zelk_get_system_info', arguments: {} });
        assert.ok(info.content[0].text.length > 0);
        const mapped = await mappedLibraries(session.pid);
        if (toolkitMapped) assert.ok(mapped.length > 0, 'the toolkit was tried');
        else assert.deepEqual(mapped, [], 'a headless start maps no toolkit');
        assert.deepEqual(await descendants(session.pid), [], 'no web view helpers');
      } finally {
        await session.close();
      }
    });
  }
});

test('the browser the launcher opens without a display starts with no stop signal blocked or ignored', async () => {
  const home = await makeHome();
  const bin = path.join(home, 'bin');
  await mkdir(bin);
  // Stands in for the opener: keeps its signal masks and ends. (Read by the program that
  // replaces the shell: the shell itself blocks everything for a moment around each fork.)
  await writeFile(path.join(bin, 'xdg-open'), '#!/bin/sh\nexec grep -E "^Sig(Blk|Ign)" /proc/self/status > "$HOME/opened"\n',
    { mode: 0o755 });
  const child = spawn(zelkBinary(), [], { env: serverEnv(home, { PATH: `${bin}:${process.env.PATH}` }), stdio: 'ignore' });
  try {
    const masks = await waitFor(async () => {
      const text = await readFile(path.join(home, 'opened'), 'utf8');
      return text.includes('SigIgn') ? text : null;
    }, { timeout: 10_000, what: 'the opener to run' });
    for (const name of ['SigBlk', 'SigIgn']) {
      const mask = BigInt(`0x${new RegExp(`^${name}:\\s+([0-9a-f]+)`, 'm').exec(masks)[1]}`);
      const SIGPIPE_BIT = 1n << 12n;
      assert.equal(mask & (STOP_SIGNAL_BITS | SIGPIPE_BIT), 0n, `${name} of the opener: ${masks}`);
    }
  } finally {
    child.kill('SIGTERM');
    await once(child, 'exit');
    await rm(home, { recursive: true, force: true });
  }
});

// A stand-in for a running instance: it serves a page that reports what it sees: the window's
// script object and the operations it offers, what minimize() answered, and a counter it keeps
// in local storage across starts. Unless `foreign`, it answers the session status in our
// shape, which is how the desktop start tells our service from any other.
async function startFakeServer(home, { minimize, port: wanted = 0, foreign = false }) {
  const reports = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    if (url.pathname === '/api/session-status' && !foreign) {
      response.setHeader('content-type', 'application/json');
      response.end(JSON.stringify({ waiting: false, has_pending: false, session_id: null, standby: false,
        mcp_connected: true, wait_ended: null }));
      return;
    }
    if (url.pathname === '/report') {
      reports.push(Object.fromEntries(url.searchParams));
      response.end('ok');
      return;
    }
    response.setHeader('content-type', 'text/html; charset=utf-8');
    response.end(`<!doctype html><title>stand-in</title><body><h1>stand-in page</h1><script>
      const visits = Number(localStorage.getItem('visits') || '0') + 1;
      localStorage.setItem('visits', String(visits));
      const api = typeof window.zelkDesk;
      const offered = Object.keys(window.zelkDesk || {}).join(',');
      const report = (extra) => fetch('/report?' + new URLSearchParams({ visits, api, offered, ...extra }));
      if (${minimize}) setTimeout(() => window.zelkDesk.minimize().then((answer) => report({ minimize: String(answer) })), 300);
      else report({});
    </script></body>`);
  });
  server.listen(wanted, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  await writeFile(path.join(storageDir(home), 'active_port'), String(port));
  return { port, reports, close: () => new Promise((resolve) => server.close(resolve)) };
}

function startDesktop(home, display) {
  const child = spawn(zelkBinary(), [], { env: serverEnv(home, { DISPLAY: display }), stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = once(child, 'exit');
  return { child, exited, stderr: () => stderr };
}

describe('desktop mode', { skip }, () => {
  let xvfb;
  let home;
  before(async () => {
    xvfb = await startXvfb();
    home = await makeHome();
  });
  after(async () => {
    await xvfb?.stop();
    if (home) await rm(home, { recursive: true, force: true });
  });

  test('the window opens on the running server, offers the page minimize() and show(), and keeps local storage', async () => {
    const fake = await startFakeServer(home, { minimize: true });
    const desktop = startDesktop(home, xvfb.display);
    try {
      await waitFor(() => fake.reports.find((report) => 'minimize' in report),
        { timeout: 20_000, what: 'the page to call minimize()' });
      // No hide(): nothing but the page could bring a hidden launcher window back.
      assert.deepEqual(fake.reports.at(-1), { visits: '1', api: 'object', offered: 'minimize,show', minimize: 'true' });
      assert.ok(alive(desktop.child.pid), 'minimising is not closing');
      assert.match(desktop.stderr(), new RegExp(`\\[deskshell\\] Connected to active MCP server on port ${fake.port}`));
      const log = await readFile(path.join(storageDir(home), 'desktop_debug.log'), 'utf8');
      assert.match(log, new RegExp(`get_active_mcp_port\\(\\) returned: ${fake.port}\\n$`));
      assert.equal((await stat(path.join(storageDir(home), 'desktop_debug.log'))).mode & 0o777, 0o600, 'the log is private');
    } finally {
      desktop.child.kill('SIGTERM');
      await desktop.exited;
      await fake.close();
    }

    // A foreign server on the advertised port gets neither our window nor the page bridge.
    const stranger = await startFakeServer(home, { minimize: true, foreign: true });
    const third = startDesktop(home, xvfb.display);
    try {
      await waitFor(() => /answers, but not as this program; serving a page of our own/.test(third.stderr()),
        { timeout: 20_000, what: 'the foreign server to be refused' });
      await waitForWindow(xvfb.display, 'viewable');
      assert.deepEqual(stranger.reports, [], 'the foreign page was never loaded');
    } finally {
      third.child.kill('SIGTERM');
      await third.exited;
      await stranger.close();
    }

    // Local storage belongs to the page's origin, so the second start must find the same port.
    const again = await startFakeServer(home, { minimize: false, port: fake.port });
    const second = startDesktop(home, xvfb.display);
    try {
      await waitFor(() => again.reports.length > 0, { timeout: 20_000, what: 'the page to report' });
      assert.deepEqual(again.reports[0], { visits: '2', api: 'object', offered: 'minimize,show' },
        'local storage survived the restart');
      assert.ok(existsSync(path.join(storageDir(home), 'webview_data', 'localstorage')));
      const id = await waitForWindow(xvfb.display, 'viewable');
      await closeWindow(xvfb.display, id);
      const [code, signal] = await second.exited;
      assert.deepEqual({ code, signal }, { code: 0, signal: null }, 'closing the window ends the desktop program');
    } finally {
      second.child.kill('SIGKILL');
      await again.close();
    }
  });
});

// Minimising and raising are a window manager's work: these run under one.
// (The release of a long-hidden window runs here too, so that keys reach the remade page.)
describe('the desktop window under a window manager', { skip: skip || windowManagerUnavailable() }, () => {
  let xvfb;
  let manager;
  before(async () => {
    xvfb = await startXvfb();
    manager = await startWindowManager(xvfb.display);
  });
  after(async () => {
    await manager?.stop();
    await xvfb?.stop();
  });

  test('the launcher minimises after a reply sent from its page, and the next report brings it back', async () => {
    // The service runs headless; only the launcher has a window.
    const session = await startClient({ env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
    const port = await session.webPort();
    const launcher = startDesktop(session.home, xvfb.display);
    try {
      const id = await waitForWindow(xvfb.display, 'viewable', 20_000);
      const first = callZelkBack(session.client, { summary: 'first report', model_name: 'Test Model' });
      await waitUntilWaiting(port);
      await sleep(1500); // the pushed report reaches the page
      await pressKeys(xvfb.display, id, 'o', 'k', 'ctrl+Return');
      assert.match((await first).content[0].text, /ok/);

      // The page's "minimise after submit" switch is on by default.
      await waitForWindow(xvfb.display, 'iconic', 5_000);
      assert.ok(alive(launcher.child.pid), 'minimising is not closing');

      await secondReportBringsBack(xvfb.display, session, port, id);
    } finally {
      launcher.child.kill('SIGTERM');
      await launcher.exited;
      await session.close();
    }
  });

  test('a window hidden long gives its web view back, and the next report makes it again', async () => {
    // 30 minutes become 1.8 s.
    const session = await startClient({ env: { DISPLAY: xvfb.display, ZELK_TEST_TIME_SCALE: '0.001' } });
    try {
      const port = await session.webPort();
      const first = callZelkBack(session.client, { summary: 'first report' });
      await waitUntilWaiting(port);
      const id = await waitForWindow(xvfb.display, 'viewable');
      const helpers = await descendants(session.pid);
      assert.ok(helpers.length >= 2, 'a web process and a network process');
      await submit(port, { feedback: 'first answer' });
      await first;

      await closeWindow(xvfb.display, id);
      await waitFor(() => helpers.every((helper) => !alive(helper)), { timeout: 15_000, what: 'the helpers to end' });
      assert.equal(await windowState(xvfb.display, id), 'gone');
      assert.ok(alive(session.pid));

      const second = callZelkBack(session.client, { summary: 'second report' });
      await waitUntilWaiting(port);
      const again = await waitForWindow(xvfb.display, 'viewable');
      await sleep(2000); // the remade page loads
      await pressKeys(xvfb.display, again, 'o', 'k', 'ctrl+Return');
      assert.match((await second).content[0].text, /ok/, 'the remade page answers');

      // A reply being written keeps the page, however long the window stays hidden.
      const third = callZelkBack(session.client, { summary: 'third report' }).catch((error) => error);
      await waitUntilWaiting(port);
      const kept = await waitForWindow(xvfb.display, 'viewable');
      await sleep(2000); // the page, remade once more after the last reply hid it, loads
      const helpersNow = await descendants(session.pid);
      await pressKeys(xvfb.display, kept, 'd', 'r', 'a', 'f', 't');
      await closeWindow(xvfb.display, kept);
      await sleep(5000);
      assert.ok(helpersNow.every(alive), 'the page with a draft was kept');
      assert.equal(await windowState(xvfb.display, kept), 'unmapped');
      await submit(port, { feedback: 'third answer' });
      await third;
    } finally {
      await session.close();
    }
  });

  test('an image on the X clipboard pasted with Ctrl+V reaches the agent as an image', async () => {
    const png = await readFile(new URL('../../page/logo.png', import.meta.url));
    const session = await startClient({ env: { DISPLAY: xvfb.display } });
    // A real clipboard owner, as a screenshot tool is: it serves image/png until it ends.
    const owner = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'image/png', '-i'],
      { env: { ...process.env, DISPLAY: xvfb.display }, stdio: ['pipe', 'ignore', 'ignore'] });
    owner.stdin.end(png);
    try {
      const port = await session.webPort();
      const call = callZelkBack(session.client, { summary: '# Paste check\n\nPaste a screenshot.', model_name: 'Test Model' });
      await waitUntilWaiting(port);
      const id = await waitForWindow(xvfb.display, 'viewable');
      await sleep(2000); // the page loads and focuses the reply box
      await pressKeys(xvfb.display, id, 'ctrl+v');
      await sleep(1500); // the picture is read and its thumbnail drawn
      await mkdir(SHOTS, { recursive: true });
      await screenshot(xvfb.display, path.join(SHOTS, 'desktop-window-pasted-image.png'));
      // Some text too, so that a reply without the picture is still sent and fails below.
      await pressKeys(xvfb.display, id, 'o', 'k', 'ctrl+Return');

      const images = (await call).content.filter((item) => item.type === 'image');
      assert.equal(images.length, 1, 'one image item');
      assert.equal(images[0].mimeType, 'image/png');
      assert.ok(Buffer.from(images[0].data, 'base64').equals(png), 'the bytes of the clipboard, unchanged');
    } finally {
      owner.kill();
      await session.close();
    }
  });
});
