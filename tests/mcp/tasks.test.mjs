// zelk_back run as a task (revision 2025-11-25): the client gets the task at once and polls
// or waits for the reply instead of holding its request open. Once with the SDK client's own
// task API, once line by line for tasks/get, tasks/result and tasks/cancel.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  RawSession, getJson, startClient, submit, waitFor, waitUntilWaiting,
} from '../support/zelk.mjs';

const RELATED_TASK = 'io.modelcontextprotocol/related-task';
const ISO_UTC = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?Z$/;
const replyPattern = (feedback) => new RegExp(`^=== 用户反馈 ===\\n${feedback}\\n`);

async function withRawSession(body) {
  const session = await RawSession.start();
  try {
    await session.initialize('2025-11-25');
    await body(session, await session.webPort());
    assert.deepEqual(session.strayLines, [], 'stdout lines that are not JSON-RPC messages');
  } finally {
    await session.close();
  }
}

// Starts zelk_back as a task and checks the task it is answered with at once.
async function startTask(session, id, summary) {
  const { message } = await session.request('tools/call', {
    name: 'zelk_back', arguments: { summary, model_name: 'Task Model' }, task: { ttl: 600_000 },
  }, id);
  const { task } = message.result;
  assert.match(task.taskId, /^[0-9a-f]{32}$/, 'an id of 128 random bits');
  assert.equal(task.status, 'working');
  assert.equal(task.ttl, 600_000);
  assert.match(task.createdAt, ISO_UTC);
  assert.match(task.lastUpdatedAt, ISO_UTC);
  assert.equal(typeof task.pollInterval, 'number');
  return task;
}

test('the SDK client runs zelk_back as a task and gets the reply given on the page as its result', async () => {
  const session = await startClient();
  try {
    const { client } = session;
    assert.deepEqual(client.getServerCapabilities().tasks, { cancel: {}, requests: { tools: { call: {} } } });
    const port = await session.webPort();
    const stream = client.experimental.tasks.callToolStream(
      { name: 'zelk_back', arguments: { summary: '作为任务运行的报告。', model_name: 'Task Model' } },
      undefined,
      { task: { ttl: 600_000 } },
    );
    const messages = stream[Symbol.asyncIterator]();
    const created = (await messages.next()).value;
    assert.equal(created.type, 'taskCreated');
    assert.equal(created.task.status, 'working');

    await waitUntilWaiting(port);  // the task came before the user answered
    await submit(port, { feedback: '任务收到的回复' });
    const seen = [];
    for (let next = await messages.next(); !next.done; next = await messages.next()) seen.push(next.value);
    const last = seen.at(-1);
    assert.equal(last.type, 'result', JSON.stringify(last));
    assert.match(last.result.content[0].text, replyPattern('任务收到的回复'));
    assert.equal(last.result.isError, false);
    assert.equal(last.result._meta[RELATED_TASK].taskId, created.task.taskId);
    assert.ok(seen.every((message) => message.type !== 'taskStatus' || message.task.taskId === created.task.taskId));
  } finally {
    await session.close();
  }
});

test('tasks/get shows the task, tasks/result waits for the reply and then returns it', () => withRawSession(
  async (session, port) => {
    const task = await startTask(session, 'call', '等待查询的报告。');
    await waitUntilWaiting(port);
    const { message: polled } = await session.request('tasks/get', { taskId: task.taskId }, 'get');
    assert.deepEqual(polled.result, task, 'the fields as created, not wrapped');

    session.send({ jsonrpc: '2.0', id: 'result', method: 'tasks/result', params: { taskId: task.taskId } });
    const { message: alive } = await session.request('ping', undefined, 'still-reading');
    assert.deepEqual(alive.result, {}, 'the reader goes on while tasks/result waits');

    await submit(port, { feedback: '原始请求的回复' });
    const reply = await session.responseTo('result');
    assert.match(reply.message.result.content[0].text, replyPattern('原始请求的回复'));
    assert.equal(reply.message.result.isError, false);
    assert.deepEqual(reply.message.result._meta, { [RELATED_TASK]: { taskId: task.taskId } });
    const status = reply.passed.find((passed) => passed.message.method === 'notifications/tasks/status');
    assert.equal(status?.message.params.status, 'completed');

    const { message: ended } = await session.request('tasks/get', { taskId: task.taskId }, 'get-again');
    assert.equal(ended.result.status, 'completed');
    assert.equal(ended.result.createdAt, task.createdAt);
  },
));

test('tasks/cancel ends the wait as a client cancel does and ends a pending tasks/result', () => withRawSession(
  async (session, port) => {
    const task = await startTask(session, 'call', '将被取消的任务。');
    await waitUntilWaiting(port);
    session.send({ jsonrpc: '2.0', id: 'pending', method: 'tasks/result', params: { taskId: task.taskId } });

    const { message: cancelled } = await session.request('tasks/cancel', { taskId: task.taskId }, 'cancel');
    assert.equal(cancelled.result.taskId, task.taskId);
    assert.equal(cancelled.result.status, 'cancelled');
    const { message: pending } = await session.next();
    assert.equal(pending.id, 'pending');
    assert.equal(pending.error?.code, -32602);

    await waitFor(async () => !(await getJson(port, '/api/session-status')).waiting, { what: 'the wait to end' });
    assert.equal((await getJson(port, '/api/session-status')).wait_ended, 'cancelled');
    const { message: polled } = await session.request('tasks/get', { taskId: task.taskId }, 'get');
    assert.equal(polled.result.status, 'cancelled', 'it stays cancelled after the call returned');
  },
));

test('an unknown task id gets -32602 from every task method, and there is no tasks/list', () => withRawSession(
  async (session) => {
    for (const method of ['tasks/get', 'tasks/result', 'tasks/cancel']) {
      const { message } = await session.request(method, { taskId: '0123456789abcdef0123456789abcdef' }, method);
      assert.equal(message.error?.code, -32602, method);
    }
    const { message: list } = await session.request('tasks/list', {}, 'list');
    assert.equal(list.error?.code, -32601);
  },
));
