// The reference without a feedback loop: what start-up and memory are measured on.
import { serveTools } from './reference_server.mjs';

await serveTools(async () => ({
  content: [{ type: 'text', text: 'zelk_back is not served by the minimal reference' }],
  isError: true,
}));
