// Drives a real mcp-ai-zelk process (or any stdio MCP server) the way an editor does:
// a fresh home directory, the official SDK client or raw JSON-RPC lines, and the web
// service it advertises in its port file.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

export { Client, StdioClientTransport, sleep };

export const STORAGE_DIR_NAME = '.mcp-ai-zelk';

// Settings every test starts from: never let a test open a browser.
export const QUIET_SETTINGS = Object.freeze({ auto_open_browser: false });

export function zelkBinary() {
  const bin = process.env.ZELK_BIN;
  if (!bin) throw new Error('ZELK_BIN must name the built mcp-ai-zelk binary');
  return bin;
}

export function storageDir(home) {
  return path.join(home, STORAGE_DIR_NAME);
}

export async function makeHome(settings = QUIET_SETTINGS) {
  const home = await mkdtemp(path.join(os.tmpdir(), 'zelk-home-'));
  await mkdir(storageDir(home), { recursive: true });
  await writeFile(path.join(storageDir(home), 'settings.json'), JSON.stringify(settings, null, 2));
  return home;
}

// The child sees only what a test chooses: PATH, the temporary HOME, a browser that
// does nothing, and the extra variables (an undefined value leaves a variable unset).
export function serverEnv(home, extra = {}) {
  const env = { PATH: process.env.PATH, HOME: home, BROWSER: 'true', ...extra };
  for (const [key, value] of Object.entries(env)) if (value === undefined) delete env[key];
  return env;
}

function launchSpec(options) {
  return {
    command: options.command ?? zelkBinary(),
    args: options.args ?? ['server'],
  };
}

// Polls `probe` until it returns something truthy; the last failure explains a time-out.
export async function waitFor(probe, { timeout = 10_000, interval = 20, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
    }
    await sleep(interval);
  }
}

export async function readActivePort(home, timeout = 10_000) {
  const file = path.join(storageDir(home), 'active_port');
  return waitFor(async () => {
    const port = Number.parseInt((await readFile(file, 'utf8')).trim(), 10);
    return port > 0 ? port : 0;
  }, { timeout, what: `the port file ${file}` });
}

export function readVmRssKiB(pid) {
  return readFile(`/proc/${pid}/status`, 'utf8').then((status) => {
    const match = /^VmRSS:\s+(\d+)\s+kB/m.exec(status);
    if (!match) throw new Error(`no VmRSS for process ${pid}`);
    return Number(match[1]);
  });
}

// ---- web service -------------------------------------------------------------------

async function parseReply(response) {
  const text = await response.text();
  let body;
  try {
    body = JSON.parse(text);
  } catch {
    body = text;
  }
  return { status: response.status, headers: response.headers, body };
}

export async function httpRequest(port, method, route, { body, contentType } = {}) {
  const headers = {};
  let payload;
  if (body !== undefined) {
    payload = typeof body === 'string' ? body : JSON.stringify(body);
    headers['content-type'] = contentType ?? 'application/json';
  }
  const response = await fetch(`http://127.0.0.1:${port}${route}`, { method, headers, body: payload });
  return parseReply(response);
}

export async function getJson(port, route) {
  const reply = await httpRequest(port, 'GET', route);
  if (reply.status !== 200) throw new Error(`GET ${route} answered ${reply.status}`);
  return reply.body;
}

export async function postJson(port, route, body) {
  const reply = await httpRequest(port, 'POST', route, { body });
  if (reply.status !== 200) throw new Error(`POST ${route} answered ${reply.status}`);
  return reply.body;
}

export function submit(port, reply) {
  return postJson(port, '/submit', reply);
}

export function waitUntilWaiting(port, timeout = 10_000) {
  return waitFor(async () => (await getJson(port, '/api/session-status')).waiting,
    { timeout, what: 'a zelk_back call to wait for the user' });
}

// ---- SDK client --------------------------------------------------------------------

// Spawns the server through the SDK's stdio transport and completes the handshake.
export async function startClient(options = {}) {
  const home = options.home ?? await makeHome(options.settings);
  const transport = new StdioClientTransport({
    ...launchSpec(options),
    env: serverEnv(home, options.env),
    stderr: 'pipe',
  });
  let stderr = '';
  transport.stderr.on('data', (chunk) => { stderr += chunk; });
  const client = new Client({ name: 'zelk-tests', version: '1.0.0' });
  await client.connect(transport);
  return {
    client,
    transport,
    home,
    pid: transport.pid,
    stderr: () => stderr,
    webPort: () => readActivePort(home),
    async close() {
      await client.close();
      if (!options.home) await rm(home, { recursive: true, force: true });
    },
  };
}

// A zelk_back call through the SDK client; it resolves when the user has answered.
export function callZelkBack(client, args, options = {}) {
  return client.callTool({ name: 'zelk_back', arguments: args }, undefined, { timeout: 120_000, ...options });
}

// ---- raw JSON-RPC lines ------------------------------------------------------------

// Speaks line by line to the child's stdin and stdout, keeping every stdout line so that a
// test can check that nothing but JSON-RPC messages ever appears there.
export class RawSession {
  static async start(options = {}) {
    const home = options.home ?? await makeHome(options.settings);
    const { command, args } = launchSpec(options);
    const child = spawn(command, args, { env: serverEnv(home, options.env), stdio: ['pipe', 'pipe', 'pipe'] });
    await new Promise((resolve, reject) => {
      child.once('spawn', resolve);
      child.once('error', reject);
    });
    return new RawSession(child, home, !options.home);
  }

  constructor(child, home, ownsHome) {
    this.child = child;
    this.home = home;
    this.ownsHome = ownsHome;
    this.messages = [];      // parsed JSON-RPC messages not yet taken
    this.strayLines = [];    // stdout lines that are not JSON-RPC messages
    this.stderr = '';
    this.nextId = 1;
    this.waiters = [];
    this.exited = new Promise((resolve) => {
      child.once('exit', (code, signal) => resolve({ code, signal }));
    });
    let pending = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      pending += chunk;
      let end;
      while ((end = pending.indexOf('\n')) >= 0) {
        this.#accept(pending.slice(0, end));
        pending = pending.slice(end + 1);
      }
    });
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => { this.stderr += chunk; });
    child.stdin.on('error', () => {});
  }

  #accept(line) {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      message = undefined;
    }
    if (!message || typeof message !== 'object' || Array.isArray(message) || message.jsonrpc !== '2.0') {
      this.strayLines.push(line);
      return;
    }
    this.messages.push({ line, message });
    for (const waiter of this.waiters.splice(0)) waiter();
  }

  get pid() {
    return this.child.pid;
  }

  webPort() {
    return readActivePort(this.home);
  }

  // A string goes out as it is (one line); anything else as its JSON text.
  send(message) {
    const text = typeof message === 'string' ? message : JSON.stringify(message);
    this.child.stdin.write(`${text}\n`);
  }

  // The next message in arrival order, raw line included.
  async next(timeout = 10_000) {
    const deadline = Date.now() + timeout;
    while (this.messages.length === 0) {
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`no message within ${timeout} ms; stderr: ${this.stderr}`);
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => { clearTimeout(timer); resolve(); });
      });
    }
    return this.messages.shift();
  }

  // Sends a request and returns the next message, which must be its response.
  async request(method, params, id = this.nextId++) {
    const message = { jsonrpc: '2.0', id, method };
    if (params !== undefined) message.params = params;
    this.send(message);
    const reply = await this.next();
    if (reply.message.id !== id) {
      throw new Error(`expected the response to ${JSON.stringify(id)}, got ${reply.line}`);
    }
    return reply;
  }

  // Takes messages in order until the response to `id`; the ones passed over are returned too.
  async responseTo(id, timeout = 10_000) {
    const passed = [];
    for (;;) {
      const reply = await this.next(timeout);
      if ('id' in reply.message && reply.message.id === id && !('method' in reply.message)) {
        return { ...reply, passed };
      }
      passed.push(reply);
    }
  }

  notify(method, params) {
    const message = { jsonrpc: '2.0', method };
    if (params !== undefined) message.params = params;
    this.send(message);
  }

  async initialize(protocolVersion = '2025-11-25') {
    const reply = await this.request('initialize', {
      protocolVersion,
      capabilities: {},
      clientInfo: { name: 'zelk-raw-tests', version: '1.0.0' },
    });
    this.notify('notifications/initialized');
    return reply;
  }

  endInput() {
    this.child.stdin.end();
  }

  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.endInput();
      const ended = await Promise.race([this.exited, sleep(3000).then(() => null)]);
      if (!ended) {
        this.child.kill('SIGKILL');
        await this.exited;
      }
    }
    if (this.ownsHome) await rm(this.home, { recursive: true, force: true });
  }
}
