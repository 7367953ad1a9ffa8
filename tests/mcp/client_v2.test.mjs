// The second generation of the official TypeScript client (@modelcontextprotocol/client 2.x,
// pinned in package.json) spawns the server as an editor built on it does, lists the tools
// and gets a reply through zelk_back, beside the 1.x client the other suites use.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { test } from 'node:test';
import { Client } from '@modelcontextprotocol/client';
import { StdioClientTransport } from '@modelcontextprotocol/client/stdio';
import { makeHome, readActivePort, serverEnv, submit, waitUntilWaiting, zelkBinary } from '../support/zelk.mjs';

test('the 2.x client connects, lists both tools and gets the reply of a zelk_back call', async () => {
  const home = await makeHome();
  const transport = new StdioClientTransport({ command: zelkBinary(), args: ['server'], env: serverEnv(home), stderr: 'pipe' });
  const client = new Client({ name: 'zelk-tests-v2', version: '1.0.0' });
  try {
    await client.connect(transport);
    assert.deepEqual(client.getServerVersion(), { name: 'zelk-ai', version: '1.0.0' });
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name), ['zelk_back', 'zelk_get_system_info']);

    const call = client.callTool({ name: 'zelk_back', arguments: { summary: '第二代客户端的报告', model_name: 'V2 Model' } },
      { timeout: 60_000 });
    const port = await readActivePort(home);
    await waitUntilWaiting(port);
    await submit(port, { feedback: '第二代客户端收到了' });
    const result = await call;
    assert.equal(result.isError, false);
    assert.match(result.content[0].text, /^=== 用户反馈 ===\n第二代客户端收到了\n/);
  } finally {
    await client.close();
    await rm(home, { recursive: true, force: true });
  }
});
