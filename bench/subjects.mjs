// What the benchmarks compare: the built binary (ZELK_BIN) and the SDK reference.
import { fileURLToPath } from 'node:url';
import { zelkBinary } from '../tests/support/zelk.mjs';

const referenceScript = (name) => fileURLToPath(new URL(`./reference/${name}`, import.meta.url));

export function zelkSubject() {
  return { label: 'mcp-ai-zelk', command: zelkBinary(), args: ['server'] };
}

// `minimal.mjs` for start-up, `with_feedback.mjs` where zelk_back must really wait.
export function referenceSubject(script) {
  return { label: 'reference (TypeScript SDK)', command: process.execPath, args: [referenceScript(script)] };
}
