// What happens around a call that waits long: progress that keeps a client's request
// time-out from firing, cancellation by the client, and the editor closing the input.
import assert from 'node:assert/strict';
import { access } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import {
  RawSession, callZelkBack, getJson, sleep, startClient, storageDir, submit, waitFor, waitUntilWaiting,
} from '../support/zelk.mjs';

const zelkBackRequest = (id, summary) => ({
  jsonrpc: '2.0',
  id,
  method: 'tools/call',
  params: { name: 'zelk_back', arguments: { summary, model_name: 'Raw Model' } },
});

// Time runs at a twentieth of its pace in the server: progress every 0.75 s stands for every
// 15 s, and the client's time-out of 1.5 s is shorter than the four intervals waited for.
const TIME_SCALE = 0.05;

test('progress every 15 seconds keeps a call alive past the client\'s time-out', async () => {
  const session = await startClient({ env: { ZELK_TEST_TIME_SCALE: String(TIME_SCALE) } });
  try {
    const port = await session.webPort();
    const progress = [];
    const started = Date.now();
    const call = callZelkBack(session.client, { summary: '长时间等待的报告。' }, {
      timeout: 1_500,
      resetTimeoutOnProgress: true,
      onprogress: (notification) => progress.push(notification),
    });
    let settled = false;
    call.then(() => { settled = true; }, () => { settled = true; });

    await waitFor(() => progress.length >= 4, { timeout: 20_000, interval: 50, what: 'four progress notifications' });
    assert.ok(Date.now() - started >= 3 * 15_000 * TIME_SCALE, 'the notifications keep their interval');
    assert.equal(settled, false, 'the call still waits, past the client\'s time-out');
    assert.ok(progress[3].progress > progress[0].progress, 'progress increases');
    for (const notification of progress) {
      assert.equal(typeof notification.message, 'string');
      assert.ok(notification.message.length > 0);
    }

    await submit(port, { feedback: '终于回复了' });
    assert.match((await call).content[0].text, /^=== 用户反馈 ===\n终于回复了\n/);
  } finally {
    await session.close();
  }
});

test('a cancelled call gets no response, the round is left as a stop leaves it, and the next call works', async () => {
  const session = await RawSession.start();
  try {
    await session.initialize();
    const port = await session.webPort();

    session.send(zelkBackRequest('first', '被取消的报告。'));
    await waitUntilWaiting(port);
    session.notify('notifications/cancelled', { requestId: 'first', reason: 'user pressed stop in the editor' });
    await waitFor(async () => !(await getJson(port, '/api/session-status')).waiting, { what: 'the wait to end' });
    const status = await getJson(port, '/api/session-status');
    assert.equal(status.standby, true, 'standby is left as it was');
    assert.equal(status.wait_ended, 'cancelled', 'the page can tell that the agent stopped waiting');
    assert.deepEqual(await getJson(port, '/api/sessions'), []);

    const ping = await session.request('ping', undefined, 'after-cancel');
    assert.deepEqual(ping.message.result, {});

    session.send(zelkBackRequest('second', '取消之后的报告。'));
    await waitUntilWaiting(port);
    await submit(port, { feedback: '取消后的回复' });
    const reply = await session.responseTo('second');
    assert.deepEqual(reply.passed.map((passed) => passed.line), [], 'nothing else arrived, no answer to "first"');
    assert.match(reply.message.result.content[0].text, /^=== 用户反馈 ===\n取消后的回复\n/);

    const [record, ...others] = await getJson(port, '/api/sessions');
    assert.equal(others.length, 0);
    assert.deepEqual(record.messages.map((message) => message.text), ['取消之后的报告。', '取消后的回复']);

    await sleep(200);
    assert.equal(session.messages.length, 0, 'no late response to the cancelled call');
    assert.deepEqual(session.strayLines, []);
  } finally {
    await session.close();
  }
});

test('closing the input while a call waits ends the process at once with exit code 0', async () => {
  const session = await RawSession.start();
  try {
    await session.initialize();
    const port = await session.webPort();
    session.send(zelkBackRequest('waiting', '等待中的报告。'));
    await waitUntilWaiting(port);

    session.endInput();
    const exit = await Promise.race([session.exited, sleep(5000).then(() => 'still running after 5 s')]);
    assert.deepEqual(exit, { code: 0, signal: null });
    await access(path.join(storageDir(session.home), 'active_port'));
    assert.deepEqual(session.strayLines, []);
  } finally {
    await session.close();
  }
});
