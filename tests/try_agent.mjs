#!/usr/bin/env node
// Plays the agent for a person trying the system out: starts the server the way an
// editor does, sends a report through zelk_back, prints what the person answered in
// the page, and goes on until the answer is "结束".
//   node tests/try_agent.mjs [path/to/mcp-ai-zelk]
import { access, constants } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const binary = process.argv[2] || process.env.ZELK_BIN || path.join(here, '..', 'build', 'mcp-ai-zelk');

// Started before the set-up, the agent says what is missing and how to get it, instead of
// failing on a module or program it cannot find.
function giveUp(lines) {
  console.error(lines.map((line) => `[try_agent] ${line}`).join('\n'));
  process.exit(1);
}

let Client;
let StdioClientTransport;
try {
  ({ Client } = await import('@modelcontextprotocol/sdk/client/index.js'));
  ({ StdioClientTransport } = await import('@modelcontextprotocol/sdk/client/stdio.js'));
} catch (error) {
  if (error.code !== 'ERR_MODULE_NOT_FOUND') throw error;
  giveUp([
    'the MCP client library is not installed (tests/node_modules is missing).',
    'Run ./setup.sh once (it installs it and builds the program), or: cd tests && npm ci',
  ]);
}
try {
  await access(binary, constants.X_OK);
} catch (error) {
  giveUp([
    `no built program at ${binary}.`,
    'Run ./setup.sh once (it builds into build/), or name the program: node tests/try_agent.mjs PATH',
  ]);
}

const transport = new StdioClientTransport({ command: binary, args: ['server'], stderr: 'inherit' });
const client = new Client({ name: 'try-agent', version: '1.0.0' });
await client.connect(transport);
console.log(`Connected to ${binary}. The page opens in your browser; answer there ("结束" ends).`);

let report = '# 你好！\n\n这是一个**试用**会话。请在页面里回复，我会把你的话原样复述。\n\n- 可以粘贴图片\n- 可以附加文件';
for (let round = 1; ; round++) {
  const result = await client.callTool(
    { name: 'zelk_back', arguments: { summary: report, project_directory: process.cwd(), model_name: 'Try Agent' } },
    undefined,
    { timeout: 24 * 3600 * 1000, resetTimeoutOnProgress: true, onprogress: () => {} },
  );
  const text = result.content.find((item) => item.type === 'text')?.text ?? '';
  const reply = (text.split('=== 用户反馈 ===\n')[1] ?? '').split('\n\n提示：')[0].split('\n\n=== ')[0];
  console.log(`\n--- round ${round}: the user said ---\n${reply}`);
  const images = result.content.filter((item) => item.type === 'image').length;
  if (images) console.log(`(${images} image(s) attached)`);
  if (reply.trim() === '结束') break;
  report = `第 ${round} 轮：你说的是\n\n> ${reply.split('\n').join('\n> ')}\n\n再说点什么，或发送「结束」。`;
}
await client.close();
