// A server whose history is still loading: the handshake and the status poll are answered
// at once, while a zelk_back call and the routes that read conversations wait for the load
// and then work on the loaded history. The load is held by a FIFO the test opens.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { replyText } from '../support/reply_text.mjs';
import { callZelkBack, getJson, makeHome, startClient, storageDir, submit, waitUntilWaiting } from '../support/zelk.mjs';

const OLD = {
  id: '0badc0de', timestamp: '2025-03-07T14:05:09.123456', project_directory: '/p', summary: '旧的报告',
  auto_title: '旧标题', title_source: null, messages: [{ role: 'ai', text: '旧的报告', timestamp: '2025-03-07T14:05:09.123456' }],
  feedback: null, image_count: 0, images_meta: [], status: 'completed', completed_at: '2025-03-07T14:06:00',
};

let session;
let gate;

before(async () => {
  const home = await makeHome();
  writeFileSync(path.join(storageDir(home), 'sessions.json'), JSON.stringify([OLD], null, 2));
  gate = path.join(home, 'load-gate');
  execFileSync('mkfifo', [gate]);
  // connect() is the initialize handshake: it completes while the load is held.
  session = await startClient({ home, env: { ZELK_TEST_STORE_LOAD_GATE: gate } });
});
after(() => session.close());

test('the handshake, tools and the status poll are answered while the history loads', async () => {
  await session.client.ping();
  assert.deepEqual((await session.client.listTools()).tools.map((tool) => tool.name).sort(),
    ['zelk_back', 'zelk_get_system_info']);
  const port = await session.webPort();
  assert.deepEqual(await getJson(port, '/api/session-status'),
    { waiting: false, has_pending: false, session_id: null, standby: false, mcp_connected: true, wait_ended: null });
});

test('a zelk_back call and the conversation routes wait for the load, then work on it', async () => {
  const port = await session.webPort();
  const listed = getJson(port, '/api/sessions');
  const call = callZelkBack(session.client, { summary: '新的报告', project_directory: '/p' });
  writeFileSync(gate, 'go');  // opens when the loader reads; then the load runs

  assert.deepEqual(await listed, [OLD], 'the list asked for during the load is the loaded one');
  await waitUntilWaiting(port);
  assert.deepEqual(await submit(port, { feedback: '收到' }), { status: 'ok', pending: false });
  assert.deepEqual((await call).content, [{ type: 'text', text: replyText('=== 用户反馈 ===\n收到') }]);
  const [created, old] = await getJson(port, '/api/sessions');
  assert.deepEqual(old, OLD);
  assert.deepEqual(created.messages.map((message) => [message.role, message.text]),
    [['ai', '新的报告'], ['user', '收到']]);
});
