// One conversation through the rendezvous: standby until the first reply, continuing
// rounds with their history, queued replies, a stop, and a reply continuing from history.
// The tests build on each other and run in order against one server.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { replyText } from '../support/reply_text.mjs';
import { startWatchedServer } from '../support/watched_server.mjs';
import { callZelkBack, getJson, postJson, sleep, submit, waitUntilWaiting } from '../support/zelk.mjs';

const MODEL = 'Test Model 1';
const R1 = '第一轮：重构了配置加载，新增了三个单元测试。';
const R2 = '第二轮：按要求改用异步写入。';
const R3 = '第三轮：补充了错误处理。';
const R4 = '第四轮：开始新的任务，整理日志格式。';
const R5 = '第五轮：日志格式已统一。';
const R6 = '第六轮：根据历史继续优化。';
const NEW_SESSION_KEYS = ['type', 'summary', 'standby', 'session_id', 'project_directory', 'model_name'];

let server;
let firstId;
let secondId;

before(async () => { server = await startWatchedServer(); });
after(() => server.close());

const sessions = () => getJson(server.port, '/api/sessions');
const texts = (record) => record.messages.map((message) => [message.role, message.text]);

test('the first report waits in standby and the first reply creates the conversation', async () => {
  const call = callZelkBack(server.client, { summary: R1, model_name: MODEL, project_directory: 'work/app', timeout: 5 });

  const announced = await server.push.next('new_session');
  assert.deepEqual(Object.keys(announced), NEW_SESSION_KEYS);
  assert.deepEqual(announced, {
    type: 'new_session',
    summary: R1,
    standby: true,
    session_id: null,
    project_directory: path.resolve(process.cwd(), 'work/app'),
    model_name: MODEL,
  });
  assert.deepEqual(await server.push.next('timeout_info'),
    { type: 'timeout_info', timeout_seconds: 0, session_timeout_enabled: false });

  await waitUntilWaiting(server.port);
  assert.deepEqual(await getJson(server.port, '/api/session-status'),
    { waiting: true, has_pending: false, session_id: null, standby: true, mcp_connected: true, wait_ended: null });
  assert.deepEqual(await sessions(), [], 'no record while in standby');

  // The service keeps answering while the call waits.
  await server.client.ping();
  assert.equal((await server.client.listTools()).tools.length, 2);

  assert.deepEqual(await submit(server.port, { feedback: '回复一' }), { status: 'ok', pending: false });
  const result = await call;
  assert.deepEqual(result.content, [{ type: 'text', text: replyText('=== 用户反馈 ===\n回复一') }]);

  const [record, ...others] = await sessions();
  assert.equal(others.length, 0);
  assert.match(record.id, /^[0-9a-f]{8}$/);
  assert.equal(record.status, 'completed');
  assert.equal(record.project_directory, path.resolve(process.cwd(), 'work/app'));
  assert.deepEqual(texts(record), [['ai', R1], ['user', '回复一']]);
  firstId = record.id;
});

test('a continuing round lists all earlier messages in the history block', async () => {
  const call = callZelkBack(server.client, { summary: R2, model_name: MODEL });
  const announced = await server.push.next('new_session');
  assert.equal(announced.standby, false);
  assert.equal(announced.session_id, firstId);
  assert.equal(announced.project_directory, process.cwd(), 'the default "." is the working directory');
  await waitUntilWaiting(server.port);
  const [waiting] = await sessions();
  assert.equal(waiting.status, 'waiting');
  assert.deepEqual(texts(waiting), [['ai', R1], ['user', '回复一'], ['ai', R2]]);

  await submit(server.port, { feedback: '回复二\n第二行' });
  assert.equal((await call).content[0].text, replyText(
    '=== 对话历史上下文 ===',
    `[🤖 AI]: ${R1}`,
    '[👤 用户]: 回复一',
    `[🤖 AI]: ${R2}`,
    '=== 对话历史结束 ===\n',
    '=== 用户反馈 ===\n回复二\n第二行',
  ));
});

test('a reply queued while no call waits is returned at once, the latest one, without timeout_info', async () => {
  assert.deepEqual(await submit(server.port, { feedback: '先到的回复' }), { status: 'ok', pending: true });
  assert.equal((await getJson(server.port, '/api/session-status')).has_pending, true);
  assert.deepEqual(await submit(server.port, { feedback: '后到的回复' }), { status: 'ok', pending: true });

  const mark = server.push.received.length;
  const result = await callZelkBack(server.client, { summary: R3, model_name: MODEL });
  assert.equal(result.content[0].text, replyText(
    '=== 对话历史上下文 ===',
    `[🤖 AI]: ${R1}`,
    '[👤 用户]: 回复一',
    `[🤖 AI]: ${R2}`,
    '[👤 用户]: 回复二\n第二行',
    `[🤖 AI]: ${R3}`,
    '=== 对话历史结束 ===\n',
    '=== 用户反馈 ===\n后到的回复',
  ));
  const announced = await server.push.next('new_session');
  assert.equal(announced.summary, R3);
  await sleep(300); // a timeout_info would follow right behind new_session
  assert.deepEqual(server.push.since(mark).map((message) => message.type), ['new_session']);
  assert.equal((await getJson(server.port, '/api/session-status')).has_pending, false);
  const [record] = await sessions();
  assert.equal(record.status, 'completed');
  assert.deepEqual(texts(record).slice(-2), [['ai', R3], ['user', '后到的回复']]);
});

test('a queued reply in standby creates and completes the new conversation', async () => {
  assert.deepEqual(await postJson(server.port, '/api/force-new-conversation', {}), { status: 'ok' });
  await submit(server.port, { feedback: '新对话的第一条回复' });

  const result = await callZelkBack(server.client, { summary: R4, model_name: MODEL });
  assert.equal(result.content[0].text, replyText('=== 用户反馈 ===\n新对话的第一条回复'));

  const [newest, oldest] = await sessions();
  assert.equal(oldest.id, firstId);
  assert.notEqual(newest.id, firstId);
  assert.equal(newest.status, 'completed');
  assert.deepEqual(texts(newest), [['ai', R4], ['user', '新对话的第一条回复']]);
  const announced = await server.push.next('new_session');
  assert.equal(announced.standby, false, 'announced after the queued reply created the conversation');
  assert.equal(announced.session_id, newest.id);
  secondId = newest.id;
});

test('a stop ends the wait with the stop text and leaves the round open', async () => {
  assert.deepEqual(await postJson(server.port, '/api/stop', {}), { status: 'ok', stopped: false });

  const call = callZelkBack(server.client, { summary: R5, model_name: MODEL });
  await waitUntilWaiting(server.port);
  assert.deepEqual(await postJson(server.port, '/api/stop', {}), { status: 'ok', stopped: true });
  // Three stored messages: the history lists the first two.
  assert.equal((await call).content[0].text, replyText(
    '=== 对话历史上下文 ===',
    `[🤖 AI]: ${R4}`,
    '[👤 用户]: 新对话的第一条回复',
    '=== 对话历史结束 ===\n',
    '=== 用户反馈 ===\n[用户中止] 用户主动停止了当前任务',
  ));
  const record = await getJson(server.port, `/api/session/${secondId}`);
  assert.equal(record.status, 'waiting');
  assert.deepEqual(texts(record), [['ai', R4], ['user', '新对话的第一条回复'], ['ai', R5]]);
  assert.equal((await getJson(server.port, '/api/session-status')).waiting, false);
});

test('a reply continuing from an earlier conversation puts its context first', async () => {
  const call = callZelkBack(server.client, { summary: R6, model_name: MODEL });
  const announced = await server.push.next('new_session');
  assert.equal(announced.session_id, secondId, 'the stopped round is continued');
  await waitUntilWaiting(server.port);
  await submit(server.port, { feedback: '继续', history_context: '上次聊到缓存失效\n和重试策略' });
  assert.equal((await call).content[0].text, replyText(
    '=== 用户从历史对话继续 ===',
    '上次聊到缓存失效\n和重试策略',
    '=== 历史对话上下文结束 ===\n',
    '=== 对话历史上下文 ===',
    `[🤖 AI]: ${R4}`,
    '[👤 用户]: 新对话的第一条回复',
    `[🤖 AI]: ${R5}`,
    `[🤖 AI]: ${R6}`,
    '=== 对话历史结束 ===\n',
    '=== 用户反馈 ===\n继续',
  ));
});
