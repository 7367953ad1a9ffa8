// zelk_get_system_info: the record's members, their order and the pretty-printed text,
// for environments that set the reported variables in different ways.
import assert from 'node:assert/strict';
import os from 'node:os';
import { test } from 'node:test';
import { startClient } from '../support/zelk.mjs';

const REPORTED = ['DISPLAY', 'SESSIONNAME', 'SSH_CLIENT', 'SSH_CONNECTION', 'WSL_DISTRO_NAME', 'VSCODE_INJECTION'];

const cases = [
  {
    name: 'SSH_CLIENT empty and SSH_CONNECTION unset: not remote, empty text beside null',
    env: { SSH_CLIENT: '' },
    wsl: false,
    remote: false,
  },
  {
    name: 'SSH_CONNECTION set: remote',
    env: { SSH_CONNECTION: '127.0.0.1 50000 127.0.0.1 22' },
    wsl: false,
    remote: true,
  },
  {
    name: 'SSH_CLIENT set with an empty SSH_CONNECTION: remote',
    env: { SSH_CLIENT: '127.0.0.1 50000 22', SSH_CONNECTION: '' },
    wsl: false,
    remote: true,
  },
  {
    name: 'WSL distribution and editor variables set',
    env: { WSL_DISTRO_NAME: 'Debian', VSCODE_INJECTION: '1', SESSIONNAME: '控制台 Console' },
    wsl: true,
    remote: false,
  },
  {
    name: 'WSL_DISTRO_NAME empty: not WSL',
    env: { WSL_DISTRO_NAME: '' },
    wsl: false,
    remote: false,
  },
];

for (const { name, env, wsl, remote } of cases) {
  test(name, async () => {
    const session = await startClient({ env });
    try {
      const result = await session.client.callTool({ name: 'zelk_get_system_info', arguments: {} });
      assert.equal(result.content.length, 1);
      assert.equal(result.content[0].type, 'text');
      const { text } = result.content[0];
      const runtime = JSON.parse(text)['运行时'];
      const runtimeVersion = JSON.parse(text)[`${runtime}版本`];
      assert.ok(typeof runtime === 'string' && runtime.length > 0, 'a runtime name');
      assert.ok(typeof runtimeVersion === 'string' && runtimeVersion.length > 0, 'a runtime version text');

      const expected = {
        平台: os.type().toLowerCase(),
        架构: os.machine(),
        版本: '1.0.0',
        运行时: runtime,
        [`${runtime}版本`]: runtimeVersion,
        主机名: os.hostname(),
        'WSL 环境': wsl,
        远程环境: remote,
        界面类型: 'Web UI',
        环境变量: Object.fromEntries(REPORTED.map((variable) => [variable, env[variable] ?? null])),
      };
      // Two-space indent, nested members at four, Chinese written as itself.
      assert.equal(text, JSON.stringify(expected, null, 2));

      const withArguments = await session.client.callTool({
        name: 'zelk_get_system_info',
        arguments: { verbose: true, summary: '忽略' },
      });
      assert.equal(withArguments.content[0].text, text, 'arguments are ignored');
    } finally {
      await session.close();
    }
  });
}
