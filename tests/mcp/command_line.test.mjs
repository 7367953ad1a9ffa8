// The informational arguments answer at once and start nothing; the page's address is told
// on standard error when the service starts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, spawn } from 'node:child_process';
import { mkdtempSync, existsSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { callZelkBack, startClient, submit, waitFor, waitUntilWaiting } from '../support/zelk.mjs';

const bin = process.env.ZELK_BIN;

test('--help and --version print and exit without starting anything', () => {
  const home = mkdtempSync(join(tmpdir(), 'zelk-cli-'));
  for (const [arg, pattern] of [['--help', /^Usage: mcp-ai-zelk \[server/], ['--version', /^mcp-ai-zelk 1\.0\.0\n$/]]) {
    const run = spawnSync(bin, [arg], { env: { ...process.env, HOME: home }, encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 0, arg);
    assert.match(run.stdout, pattern, arg);
    assert.equal(run.stderr, '', arg);
  }
  assert.equal(existsSync(join(home, '.mcp-ai-zelk')), false, 'nothing was created');
});

test('an unknown argument prints the usage on stderr, exits 2 and starts nothing', () => {
  const home = mkdtempSync(join(tmpdir(), 'zelk-cli-'));
  for (const arg of ['serve', 'Server', '--server', '']) {
    const run = spawnSync(bin, [arg], { env: { ...process.env, HOME: home }, encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 2, arg);
    assert.equal(run.stdout, '', arg);
    assert.match(run.stderr, /^mcp-ai-zelk: unknown argument '.*'\nUsage: mcp-ai-zelk \[server/, arg);
  }
  assert.equal(existsSync(join(home, '.mcp-ai-zelk')), false, 'nothing was created');
});

test('a storage path that is a file does not stop the server: it works in memory and says so', async () => {
  const home = mkdtempSync(join(tmpdir(), 'zelk-cli-'));
  writeFileSync(join(home, '.mcp-ai-zelk'), 'not a folder');
  const session = await startClient({ home, env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
  try {
    const { tools } = await session.client.listTools();
    assert.ok(tools.some((tool) => tool.name === 'zelk_back'));
    // No port file can be written, so the page's port is found through the waiting call.
    const call = callZelkBack(session.client, { summary: '存储不可用时的报告' });
    const port = await waitFor(() => pageAddressPort(session.stderr()), { what: 'the page address on stderr' });
    await waitUntilWaiting(port);
    await submit(port, { feedback: '仍然收到了' });
    assert.match((await call).content[0].text, /^=== 用户反馈 ===\n仍然收到了\n/);
    await waitFor(() => /\[store\] /.test(session.stderr()), { what: 'the failed save reported on stderr' });
    assert.doesNotMatch(session.stderr(), /profile folder/);
  } finally {
    await session.close();
    rmSync(home, { recursive: true, force: true });
  }
});

function pageAddressPort(stderr) {
  const match = stderr.match(/^\[http\] The page is at http:\/\/127\.0\.0\.1:(\d+)\/$/m);
  return match && Number(match[1]);
}

test('the server tells the page address on one stderr line', async () => {
  const home = mkdtempSync(join(tmpdir(), 'zelk-cli-'));
  const child = spawn(bin, ['server'], { env: { ...process.env, HOME: home, DISPLAY: '' }, stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.setEncoding('utf8');
  const line = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address line: ${stderr}`)), 10000);
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
      const found = stderr.split('\n').find((l) => l.startsWith('[http] '));
      if (found) { clearTimeout(timer); resolve(found); }
    });
  });
  assert.match(line, /^\[http\] The page is at http:\/\/127\.0\.0\.1:\d+\/$/);
  child.stdin.end();
  const code = await new Promise((resolve) => child.on('exit', resolve));
  assert.equal(code, 0);
});

function softAndHardFileLimits(pid) {
  const limits = readFileSync(`/proc/${pid}/limits`, 'utf8');
  const [, soft, hard] = /^Max open files\s+(\S+)\s+(\S+)/m.exec(limits);
  return { soft, hard };
}

// Half-sent requests, each holding a connection open, as a misbehaving local program leaves them.
async function openHalfSentRequests(port, count) {
  const sockets = [];
  for (let i = 0; i < count; i++) {
    const socket = connect(port, '127.0.0.1');
    socket.on('error', () => {});
    await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('error', reject); });
    socket.write(`GET /api/session-status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`);
    sockets.push(socket);
  }
  return sockets;
}

test('under umask 022 and a soft limit of 1,024 open files: private files, and the page is answered past 1,100 half-sent requests', async (t) => {
  const own = softAndHardFileLimits(process.pid);
  if (Number(own.soft) < 2500) return t.skip(`this runner may open only ${own.soft} files`);
  const home = mkdtempSync(join(tmpdir(), 'zelk-cli-'));
  const session = await startClient({
    home,
    command: 'sh',
    args: ['-c', 'umask 022 && ulimit -Sn 1024 && exec "$0" server', bin],
    env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined },
  });
  let sockets = [];
  try {
    const limits = softAndHardFileLimits(session.pid);
    assert.equal(limits.soft, limits.hard, 'the soft limit is raised to the hard one');
    const call = callZelkBack(session.client, { summary: 'A report under pressure' });
    const port = await session.webPort();
    sockets = await openHalfSentRequests(port, 1100);
    await waitUntilWaiting(port);
    await submit(port, { feedback: 'heard', files: [{ name: 'notes.txt', data: Buffer.from('hi').toString('base64') }] });
    assert.match((await call).content[0].text, /^=== 用户反馈 ===\nheard\n/);

    const storage = join(home, '.mcp-ai-zelk');
    const mode = (file) => statSync(file).mode & 0o777;
    assert.equal(mode(storage), 0o700);
    assert.equal(mode(join(storage, 'uploads')), 0o700);
    const files = readdirSync(storage, { recursive: true }).map((name) => join(storage, name))
      .filter((file) => statSync(file).isFile());
    assert.ok(files.some((file) => file.endsWith('notes.txt')), files.join(', '));
    for (const file of files) assert.equal(mode(file), 0o600, file);
  } finally {
    for (const socket of sockets) socket.destroy();
    await session.close();
    rmSync(home, { recursive: true, force: true });
  }
});
