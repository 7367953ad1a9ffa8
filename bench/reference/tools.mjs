// The two tools exactly as mcp-ai-zelk lists them, and the system-information record.
import os from 'node:os';
import { toolDefinitions } from '../../tests/support/tool_definitions.mjs';

export const RUNTIME_NAME = 'Node.js';

export const TOOLS = toolDefinitions(RUNTIME_NAME);

const REPORTED_VARIABLES = ['DISPLAY', 'SESSIONNAME', 'SSH_CLIENT', 'SSH_CONNECTION', 'WSL_DISTRO_NAME', 'VSCODE_INJECTION'];

const isSet = (name) => Boolean(process.env[name]);

export function systemInfo() {
  return {
    平台: os.type().toLowerCase(),
    架构: os.machine(),
    版本: '1.0.0',
    运行时: RUNTIME_NAME,
    [`${RUNTIME_NAME}版本`]: process.version,
    主机名: os.hostname(),
    'WSL 环境': isSet('WSL_DISTRO_NAME'),
    远程环境: isSet('SSH_CLIENT') || isSet('SSH_CONNECTION'),
    界面类型: 'Web UI',
    环境变量: Object.fromEntries(REPORTED_VARIABLES.map((name) => [name, process.env[name] ?? null])),
  };
}

export const textResult = (text) => ({ content: [{ type: 'text', text }] });
