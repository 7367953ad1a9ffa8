// The demo agent a new user starts first: before the set-up it says what is missing; after
// it, it carries a conversation through the page until the user sends "结束".
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFile, mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { makeHome, readActivePort, serverEnv, submit, waitUntilWaiting, zelkBinary } from '../support/zelk.mjs';

const TRY_AGENT = fileURLToPath(new URL('../try_agent.mjs', import.meta.url));

function run(script, args, env) {
  const child = spawn(process.execPath, [script, ...args], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk) => { stdout += chunk; });
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => child.on('close', (code) => resolve({ code, stdout, stderr })));
  return { child, exited };
}

test('before the set-up the demo agent names what is missing and how to get it', async () => {
  const missingProgram = await run(TRY_AGENT, [path.join(os.tmpdir(), 'no-such-zelk')], { PATH: process.env.PATH }).exited;
  assert.equal(missingProgram.code, 1);
  assert.match(missingProgram.stderr, /^\[try_agent\] no built program at .*no-such-zelk\.\n\[try_agent\] Run \.\/setup\.sh once/);

  // A copy outside the tests folder finds no installed client library, as before `npm ci`.
  const bare = await mkdtemp(path.join(os.tmpdir(), 'zelk-bare-'));
  try {
    await copyFile(TRY_AGENT, path.join(bare, 'try_agent.mjs'));
    const missingLibrary = await run(path.join(bare, 'try_agent.mjs'), [zelkBinary()], { PATH: process.env.PATH }).exited;
    assert.equal(missingLibrary.code, 1);
    assert.match(missingLibrary.stderr, /MCP client library is not installed.*\n.*cd tests && npm ci/);
    assert.doesNotMatch(missingLibrary.stderr, /ERR_MODULE_NOT_FOUND|at .*:\d+:\d+/, 'no stack trace');
  } finally {
    await rm(bare, { recursive: true, force: true });
  }
});

test('after the set-up the demo agent talks through the page until "结束"', async () => {
  const home = await makeHome();
  try {
    const agent = run(TRY_AGENT, [zelkBinary()], serverEnv(home));
    const port = await readActivePort(home);
    await waitUntilWaiting(port);
    await submit(port, { feedback: '你好' });
    await waitUntilWaiting(port);
    await submit(port, { feedback: '结束' });
    const { code, stdout } = await agent.exited;
    assert.equal(code, 0);
    assert.match(stdout, /--- round 1: the user said ---\n你好\n/);
    assert.match(stdout, /--- round 2: the user said ---\n结束\n/);
  } finally {
    await rm(home, { recursive: true, force: true });
  }
});
