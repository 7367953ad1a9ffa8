// The SDK is installed once, together with the test suites' other dependencies.
import { createRequire } from 'node:module';

const requireFromTests = createRequire(new URL('../../tests/package.json', import.meta.url));

export const { Server } = requireFromTests('@modelcontextprotocol/sdk/server/index.js');
export const { StdioServerTransport } = requireFromTests('@modelcontextprotocol/sdk/server/stdio.js');
export const { CallToolRequestSchema, ListToolsRequestSchema } = requireFromTests('@modelcontextprotocol/sdk/types.js');
