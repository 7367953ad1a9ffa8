// The two tools exactly as mcp-ai-zelk lists them, and the system-information record.
import os from 'node:os';

export const RUNTIME_NAME = 'Node.js';

export const TOOLS = [
  {
    name: 'zelk_back',
    description: '[Corvane AI] 向用户展示AI的工作结果，并等待用户通过Corvane AI Web界面提供反馈。当需要通过Corvane AI与用户交互时使用此工具。每次回复用户时必须调用此工具，不要直接在聊天中回复。',
    inputSchema: {
      type: 'object',
      properties: {
        project_directory: { type: 'string', description: '当前工作区的根目录路径', default: '.' },
        summary: { type: 'string', description: '向用户展示的完整工作结果。应包含完整内容而非简短摘要。', default: '我已完成了您请求的任务。' },
        timeout: { type: 'integer', description: '等待用户反馈的最大秒数', default: 0 },
        model_name: { type: 'string', description: '你正在使用的AI模型名称，例如 Claude Sonnet 4, GPT-4o 等。每次调用都应传入。', default: '' },
      },
    },
  },
  {
    name: 'zelk_get_system_info',
    description: `[Corvane AI] 获取当前系统的环境信息，包括平台、架构、${RUNTIME_NAME}版本等。此工具属于 Corvane AI 服务器。`,
    inputSchema: { type: 'object', properties: {} },
  },
];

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
