// A client that gives up on a tool call after a fixed time: with client_wait_limit_seconds
// the call comes back before that, and the agent's next call waits on for the same reply.
// Time runs at a tenth of its pace in the server, so 10 seconds of the limit are 1 s here and
// the client's 3 s time-out stands for 30 s.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  QUIET_SETTINGS, callZelkBack, getJson, startClient, submit, waitFor, waitUntilWaiting,
} from '../support/zelk.mjs';

const TIME_SCALE = 0.1;
const CLIENT_TIMEOUT_MS = 30_000 * TIME_SCALE;
const SETTINGS = { ...QUIET_SETTINGS, client_wait_limit_seconds: 10 };

for (const comeBack of ['same arguments', 'marker']) {
  test(`the call returns before the client's time-out, and a call with the ${comeBack} gets the reply given in between`, async () => {
    const session = await startClient({ settings: SETTINGS, env: { ZELK_TEST_TIME_SCALE: String(TIME_SCALE) } });
    try {
      const port = await session.webPort();
      const args = { summary: '需要等待很久的报告。', model_name: 'Limit Model' };
      const started = Date.now();
      const first = await callZelkBack(session.client, args, { timeout: CLIENT_TIMEOUT_MS });
      const took = Date.now() - started;
      assert.match(first.content[0].text, /^\[继续等待\] /);
      assert.ok(took >= 10_000 * TIME_SCALE && took < CLIENT_TIMEOUT_MS, `returned after ${took} ms`);

      // The page is told at once that nobody waits, and why; the reply is queued.
      const status = await getJson(port, '/api/session-status');
      assert.equal(status.waiting, false);
      assert.equal(status.wait_ended, 'client_limit');
      assert.equal((await submit(port, { feedback: '中间给出的回复' })).pending, true);

      const again = comeBack === 'marker' ? { summary: '[继续等待]', model_name: 'Limit Model' } : args;
      const second = await callZelkBack(session.client, again, { timeout: CLIENT_TIMEOUT_MS });
      assert.match(second.content[0].text, /^=== 用户反馈 ===\n中间给出的回复\n/);

      const conversations = await getJson(port, '/api/sessions');
      assert.equal(conversations.length, 1);
      assert.deepEqual(conversations[0].messages.map((message) => [message.role, message.text]),
        [['ai', '需要等待很久的报告。'], ['user', '中间给出的回复']]);
      assert.equal(conversations[0].status, 'completed');
    } finally {
      await session.close();
    }
  });
}

test('a resumed call waits on, and the marker with nothing open says so', async () => {
  const session = await startClient({ settings: SETTINGS, env: { ZELK_TEST_TIME_SCALE: String(TIME_SCALE) } });
  try {
    const port = await session.webPort();
    const nothing = await callZelkBack(session.client, { summary: '[继续等待]' }, { timeout: CLIENT_TIMEOUT_MS });
    assert.match(nothing.content[0].text, /^\[无需等待\] /);

    const first = await callZelkBack(session.client, { summary: '报告' }, { timeout: CLIENT_TIMEOUT_MS });
    assert.match(first.content[0].text, /^\[继续等待\] /);
    const resumed = callZelkBack(session.client, { summary: '[继续等待]' }, { timeout: CLIENT_TIMEOUT_MS });
    await waitUntilWaiting(port);
    assert.equal((await getJson(port, '/api/session-status')).wait_ended, null);
    await submit(port, { feedback: '等到了' });
    assert.match((await resumed).content[0].text, /^=== 用户反馈 ===\n等到了\n/);
    await waitFor(async () => (await getJson(port, '/api/sessions'))[0]?.messages.length === 2,
      { what: 'one report and one reply' });
  } finally {
    await session.close();
  }
});
