// A private X display (Xvfb on a free display number) and the window tool that looks at it.
import { execFile, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { zelkBinary } from './zelk.mjs';

const run = promisify(execFile);

export const WINDOW_TITLE = 'Corvane AI v1.0.0';
export const SCREEN = { width: 1600, height: 1000 };

// The window tool: ZELK_X_TOOL, else where the build puts it beside the program.
export function xTool() {
  return process.env.ZELK_X_TOOL || path.join(path.dirname(zelkBinary()), 'tests', 'x_window_tool');
}

// What a window test needs: Xvfb, the window tool and the window library beside the program.
export function windowTestsUnavailable() {
  if (!existsSync(xTool())) return 'x_window_tool not built';
  if (!existsSync(path.join(path.dirname(zelkBinary()), 'libdeskshell.so'))) return 'no libdeskshell.so (webkit2gtk-4.1 missing at build time)';
  if (!['/usr/bin/Xvfb', '/usr/local/bin/Xvfb'].some((bin) => existsSync(bin))) return 'Xvfb not installed';
  return false;
}

// Starts Xvfb on the first free display number, as `xvfb-run -a` does.
export async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let errors = '';
  server.stderr.on('data', (chunk) => { errors += chunk; });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    server.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${errors}`)));
  });
  const display = `:${number}`;
  const exited = new Promise((resolve) => server.once('exit', resolve));
  return {
    display,
    pid: server.pid,
    async stop() {
      if (server.exitCode === null && server.signalCode === null) {
        server.kill('SIGTERM');
        await exited;
      }
    },
  };
}

function tool(display, ...args) {
  return run(xTool(), args, { env: { ...process.env, DISPLAY: display } });
}

// The id of the top-level window titled WINDOW_TITLE, waiting up to `timeout` ms for it.
export async function findWindow(display, timeout = 15_000) {
  const { stdout } = await tool(display, 'find', WINDOW_TITLE, String(timeout));
  return stdout.trim();
}

// A window manager on the display, for what only one does: minimising and raising.
// A manager that ends before it owns the screen is started again, twice at most; what it
// said goes into the error if it never does.
export async function startWindowManager(display, attempts = 3) {
  let manager;
  let exited;
  let said = '';
  for (let attempt = 1; ; attempt++) {
    manager = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'ignore', 'pipe'] });
    manager.stderr.on('data', (chunk) => { said += chunk; });
    exited = new Promise((resolve) => manager.once('exit', resolve));
    // It owns the screen's manager selection once it runs.
    const ended = () => manager.exitCode !== null || manager.signalCode !== null;
    try {
      await waitForSelection(display, 'WM_S0', ended);
      break;
    } catch (error) {
      if (!ended() || attempt === attempts) {
        manager.kill('SIGTERM');
        throw new Error(`${error.message}; openbox said: ${said.trim() || 'nothing'} (exit ${manager.exitCode ?? manager.signalCode})`);
      }
    }
  }
  return {
    async stop() {
      if (manager.exitCode === null && manager.signalCode === null) {
        manager.kill('SIGTERM');
        await exited;
      }
    },
  };
}

async function waitForSelection(display, selection, ended, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline && !ended()) {
    const { stdout } = await tool(display, 'owner', selection).catch(() => ({ stdout: '' }));
    if (stdout.trim() === 'owned') return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`nothing took ${selection} on ${display}`);
}

export function windowManagerUnavailable() {
  return ['/usr/bin/openbox', '/usr/local/bin/openbox'].some((bin) => existsSync(bin)) ? false : 'openbox not installed';
}

// Focuses the window and presses each key combination ("a", "ctrl+v", "ctrl+Return").
export async function pressKeys(display, id, ...combinations) {
  await tool(display, 'keys', id, ...combinations);
}

// viewable, iconic (minimised; needs a window manager), unmapped or gone.
export async function windowState(display, id) {
  const { stdout } = await tool(display, 'state', id);
  return stdout.trim();
}

// What the close button of a title bar does: asks the window to close (WM_DELETE_WINDOW).
export async function closeWindow(display, id) {
  await tool(display, 'close', id);
}

// A screenshot of the whole display.
export async function screenshot(display, file) {
  await run('import', ['-display', display, '-window', 'root', file]);
}

export function watchRegion(display, id, { x, y, width, height }) {
  return spawn(xTool(), ['watch', id, String(x), String(y), String(width), String(height)],
    { env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'] });
}
