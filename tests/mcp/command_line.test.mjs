// The informational arguments answer at once and start nothing; the page's address is told
// on standard error when the service starts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, spawn } from 'node:child_process';
import { mkdtempSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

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
