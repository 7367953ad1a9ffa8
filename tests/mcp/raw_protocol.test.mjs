// JSON-RPC over raw lines: the handshake, bad input, notifications and the end of input.
// Every session also checks that stdout carried nothing but protocol messages.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { RawSession } from '../support/zelk.mjs';

async function withSession(body) {
  const session = await RawSession.start();
  try {
    await body(session);
    assert.deepEqual(session.strayLines, [], 'stdout lines that are not JSON-RPC messages');
  } finally {
    await session.close();
  }
}

function assertError(reply, id, code) {
  assert.equal(reply.message.jsonrpc, '2.0');
  assert.equal(reply.message.id, id, reply.line);
  assert.equal(reply.message.error?.code, code, reply.line);
  assert.equal(typeof reply.message.error.message, 'string');
  assert.ok(!('result' in reply.message));
}

test('ping before initialize is answered with an empty result', () => withSession(async (session) => {
  const reply = await session.request('ping', undefined, 1);
  assert.deepEqual(reply.message, { jsonrpc: '2.0', id: 1, result: {} });
}));

test('initialize echoes each supported version and offers the newest for an unknown one', async () => {
  const versions = [
    ['2025-11-25', '2025-11-25'],
    ['2025-06-18', '2025-06-18'],
    ['2025-03-26', '2025-03-26'],
    ['2024-11-05', '2024-11-05'],
    ['2099-01-01', '2025-11-25'],
    ['1.0', '2025-11-25'],
  ];
  for (const [requested, answered] of versions) {
    await withSession(async (session) => {
      const { message } = await session.initialize(requested);
      assert.equal(message.result.protocolVersion, answered, `requested ${requested}`);
      assert.equal(message.result.serverInfo.name, 'zelk-ai');
      assert.equal(typeof message.result.serverInfo.version, 'string');
      assert.equal(typeof message.result.capabilities.tools, 'object');
    });
  }
});

test('bad input gets the standard error and the server keeps reading', () => withSession(async (session) => {
  await session.initialize();

  for (const line of ['this is not json', '{"jsonrpc":"2.0","id":5,"method":']) {
    session.send(line);
    assertError(await session.next(), null, -32700);
  }

  assertError(await session.request('tools/destroy', {}, 'abc'), 'abc', -32601);
  assertError(await session.request('resources/list', {}, 77), 77, -32601);

  const malformedCalls = [
    'zelk_get_system_info',          // params a string
    {},                              // name missing
    { name: 42 },                    // name not a string
    { name: null, arguments: {} },
  ];
  for (const params of malformedCalls) {
    const id = session.nextId++;
    assertError(await session.request('tools/call', params, id), id, -32602);
  }

  const alive = await session.request('ping', undefined, 'still-there');
  assert.deepEqual(alive.message, { jsonrpc: '2.0', id: 'still-there', result: {} });
}));

test('notifications are never answered', () => withSession(async (session) => {
  await session.initialize();
  session.notify('notifications/initialized');
  session.notify('notifications/cancelled', { requestId: 999, reason: 'nothing runs under that id' });
  session.notify('notifications/something-new', { any: 'thing' });
  session.notify('tools/list');
  const reply = await session.request('ping', undefined, 'after-notifications');
  assert.deepEqual(reply.message, { jsonrpc: '2.0', id: 'after-notifications', result: {} });
}));

test('a batch array neither stops nor crashes the server', () => withSession(async (session) => {
  await session.initialize();
  session.send([{ jsonrpc: '2.0', id: 'in-batch', method: 'ping' }]);
  session.send({ jsonrpc: '2.0', id: 'after-batch', method: 'ping' });
  const reply = await session.responseTo('after-batch');
  assert.deepEqual(reply.message.result, {});
}));

test('the end of input ends the process with exit code 0', () => withSession(async (session) => {
  await session.initialize();
  await session.request('tools/list', {});
  session.endInput();
  assert.deepEqual(await session.exited, { code: 0, signal: null });
}));
