// The informational arguments answer at once and start nothing; the page's address is told
// on standard error when the service starts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, spawn } from 'node:child_process';
import { mkdtempSync, existsSync, rmSync, writeFileSync } from 'node:fs';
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
