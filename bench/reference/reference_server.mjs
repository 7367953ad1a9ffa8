// A plain MCP server of the two tools on the official TypeScript SDK: the yardstick the
// benchmarks hold mcp-ai-zelk against. `zelkBack(args, extra)` supplies the feedback tool.
import { CallToolRequestSchema, ListToolsRequestSchema, Server, StdioServerTransport } from './sdk.mjs';
import { TOOLS, systemInfo, textResult } from './tools.mjs';

export async function serveTools(zelkBack) {
  const server = new Server({ name: 'zelk-ai', version: '1.0.0' }, { capabilities: { tools: {} } });
  server.setRequestHandler(ListToolsRequestSchema, async () => ({ tools: TOOLS }));
  server.setRequestHandler(CallToolRequestSchema, async (request, extra) => {
    const { name, arguments: args = {} } = request.params;
    if (name === 'zelk_back') return zelkBack(args, extra);
    if (name === 'zelk_get_system_info') return textResult(JSON.stringify(systemInfo(), null, 2));
    return textResult(`未知工具: ${name}`);
  });
  // The SDK's transport does not watch for the end of input; an editor closing it ends us.
  process.stdin.on('end', () => process.exit(0));
  await server.connect(new StdioServerTransport());
}
