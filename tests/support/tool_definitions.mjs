// The two tools exactly as a client must see them, members in listing order. The
// system-information tool names the server's runtime in its description. A client of a
// revision with tasks (2025-11-25) also learns that zelk_back may run as one.
export function toolDefinitions(runtimeName, { tasks = false } = {}) {
  return [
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
      ...(tasks ? { execution: { taskSupport: 'optional' } } : {}),
    },
    {
      name: 'zelk_get_system_info',
      description: `[Corvane AI] 获取当前系统的环境信息，包括平台、架构、${runtimeName}版本等。此工具属于 Corvane AI 服务器。`,
      inputSchema: { type: 'object', properties: {} },
    },
  ];
}
