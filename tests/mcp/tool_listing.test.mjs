// The tool listing as the SDK client and the raw protocol line show it, and tool names
// that match neither tool.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { toolDefinitions } from '../support/tool_definitions.mjs';
import { RawSession, startClient } from '../support/zelk.mjs';

let session;
let runtimeName;

before(async () => {
  session = await startClient();
  const info = await session.client.callTool({ name: 'zelk_get_system_info', arguments: {} });
  runtimeName = JSON.parse(info.content[0].text)['运行时'];
});
after(() => session.close());

test('the SDK client sees exactly zelk_back then zelk_get_system_info with their schemas', async () => {
  const { tools } = await session.client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name), ['zelk_back', 'zelk_get_system_info']);
  assert.deepEqual(tools, toolDefinitions(runtimeName, { tasks: true }));
});

test('the raw tools/list line holds the definitions byte for byte, in member order, unescaped', async () => {
  for (const [version, tasks] of [['2025-11-25', true], ['2025-06-18', false]]) {
    const raw = await RawSession.start();
    try {
      await raw.initialize(version);
      const { line, message } = await raw.request('tools/list', {});
      const expected = JSON.stringify(toolDefinitions(runtimeName, { tasks }));
      assert.equal(JSON.stringify(message.result.tools), expected, `members and their order at ${version}`);
      assert.ok(line.includes(expected), `the line should contain ${expected}\nbut is ${line}`);
      assert.deepEqual(raw.strayLines, []);
    } finally {
      await raw.close();
    }
  }
});

test('a name that matches neither tool gets the unknown-tool text with the name as sent', async () => {
  for (const name of ['ZELK_BACK', 'zelk_back ', ' zelk_get_system_info', 'Zelk_Get_System_Info', '', '反馈']) {
    const result = await session.client.callTool({ name, arguments: { summary: 'x' } });
    assert.deepEqual(result.content, [{ type: 'text', text: `未知工具: ${name}` }], `name ${JSON.stringify(name)}`);
    assert.notEqual(result.isError, true, 'an ordinary result, not an error');
  }
});
