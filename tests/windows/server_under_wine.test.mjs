// The Windows build of the program, run under Wine and driven as an editor drives it: the
// official MCP client over stdin/stdout, the page's HTTP API over loopback, and the store in
// the Windows user profile.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { replyText } from '../support/reply_text.mjs';
import {
  QUIET_SETTINGS, STORAGE_DIR_NAME, callZelkBack, getJson, startClient, submit, waitFor, waitUntilWaiting,
} from '../support/zelk.mjs';

const run = promisify(execFile);
const wine = process.env.ZELK_WINE;
const exe = process.env.ZELK_BIN;
// Wine's own prefix for this run (the set-up script gives the build tree's), else its default.
const wineEnv = {
  WINEPREFIX: process.env.WINEPREFIX,
  WINEDEBUG: '-all',
  DISPLAY: undefined,
  WAYLAND_DISPLAY: undefined,
  HOME: process.env.HOME,
};

const REPORT = '完成：Windows 版本在 Wine 下运行 🚀 — "quotes", \\backslashes\\ and C:\\paths';
const REPLY = '收到，继续 ✅\nline two';

let server;
let profileStore;

// The Linux folder of the Windows user profile (USERPROFILE) of the Wine prefix.
async function profileFolder() {
  const env = { ...process.env, WINEDEBUG: '-all' };
  const { stdout: windowsPath } = await run(wine, ['cmd', '/c', 'echo %USERPROFILE%'], { env });
  const { stdout: unixPath } = await run(wine, ['winepath', '-u', windowsPath.trim()], { env });
  return unixPath.trim();
}

before(async () => {
  assert.ok(wine && exe, 'ZELK_WINE and ZELK_BIN name Wine and the Windows program');
  profileStore = path.join(await profileFolder(), STORAGE_DIR_NAME);
  // A fresh store: no conversation yet, and no browser opened by the test.
  await rm(profileStore, { recursive: true, force: true });
  await mkdir(profileStore, { recursive: true });
  await writeFile(path.join(profileStore, 'settings.json'), JSON.stringify(QUIET_SETTINGS));
  server = await startClient({ command: wine, args: [exe, 'server'], home: profileStore, env: wineEnv });
});

after(async () => {
  await server?.close();
});

test('initialize answers and both tools are listed', async () => {
  const info = server.client.getServerVersion();
  assert.equal(info.name, 'mcp-ai-zelk');
  const { tools } = await server.client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name).sort(), ['zelk_back', 'zelk_get_system_info']);
});

test('the system information reports Windows', async () => {
  const result = await server.client.callTool({ name: 'zelk_get_system_info', arguments: {} });
  const info = JSON.parse(result.content[0].text);
  assert.equal(info['平台'], 'windows');
});

test('a zelk_back round through the page API is answered and stored in the profile', async () => {
  const port = await waitFor(async () => {
    const text = await readFile(path.join(profileStore, 'active_port'), 'utf8');
    return Number.parseInt(text.trim(), 10) || 0;
  }, { timeout: 20_000, what: 'the port file in the Windows profile' });

  const call = callZelkBack(server.client, { summary: REPORT, model_name: 'Wine Model', timeout: 60 });
  await waitUntilWaiting(port, 20_000);
  const status = await getJson(port, '/api/session-status');
  assert.equal(status.waiting, true);
  assert.deepEqual(await submit(port, { feedback: REPLY }), { status: 'ok', pending: false });

  const result = await call;
  assert.deepEqual(result.content, [{ type: 'text', text: replyText(`=== 用户反馈 ===\n${REPLY}`) }]);
  const [record] = await getJson(port, '/api/sessions');
  assert.deepEqual(record.messages.map((message) => [message.role, message.text]), [['ai', REPORT], ['user', REPLY]]);

  const stored = await waitFor(async () => {
    const records = JSON.parse(await readFile(path.join(profileStore, 'sessions.json'), 'utf8'));
    const texts = JSON.stringify(records);
    return texts.includes(JSON.stringify(REPORT).slice(1, -1)) && texts.includes(JSON.stringify(REPLY).slice(1, -1)) ? records : null;
  }, { timeout: 20_000, what: 'the conversation in the profile store' });
  assert.ok(stored, 'the conversation is stored under the Windows profile');
});
