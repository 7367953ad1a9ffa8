// Start-up: time from spawn to the answered initialize, and resident memory right after,
// for mcp-ai-zelk beside the TypeScript-SDK reference. Targets: at least 20 times faster
// start, at most a fifth of the memory.
//   ZELK_BIN=<built binary> node bench/startup.mjs [--runs N]
import { rm } from 'node:fs/promises';
import { performance } from 'node:perf_hooks';
import { RawSession, makeHome, readVmRssKiB, sleep } from '../tests/support/zelk.mjs';
import { median, mib, ms, numericOption, verdict } from './statistics.mjs';
import { referenceSubject, zelkSubject } from './subjects.mjs';

const RUNS = numericOption('runs', 15);
// Lets threads started after the handshake (web service, push channel) settle in memory.
const SETTLE_MS = 300;

async function startOnce(subject) {
  const home = await makeHome();
  try {
    const started = performance.now();
    const session = await RawSession.start({ command: subject.command, args: subject.args, home });
    try {
      const reply = await session.request('initialize', {
        protocolVersion: '2025-11-25',
        capabilities: {},
        clientInfo: { name: 'zelk-bench', version: '1.0.0' },
      });
      const elapsed = performance.now() - started;
      if (!reply.message.result?.protocolVersion) throw new Error(`initialize failed: ${reply.line}`);
      await sleep(SETTLE_MS);
      return { elapsed, rssKiB: await readVmRssKiB(session.pid) };
    } finally {
      await session.close();
    }
  } finally {
    await rm(home, { recursive: true, force: true });
  }
}

async function measure(subject) {
  const runs = [];
  for (let i = 0; i < RUNS; i += 1) runs.push(await startOnce(subject));
  return {
    label: subject.label,
    elapsed: median(runs.map((run) => run.elapsed)),
    rssKiB: median(runs.map((run) => run.rssKiB)),
  };
}

const ours = await measure(zelkSubject());
const reference = await measure(referenceSubject('minimal.mjs'));

console.log(`start-up: spawn → answered initialize, resident memory ${SETTLE_MS} ms later; median of ${RUNS} runs`);
for (const row of [ours, reference]) {
  console.log(`  ${row.label.padEnd(28)} ${ms(row.elapsed).padStart(10)}   VmRSS ${mib(row.rssKiB).padStart(9)}`);
}
const speedup = reference.elapsed / ours.elapsed;
const memoryShare = ours.rssKiB / reference.rssKiB;
console.log(`  start-up: ${speedup.toFixed(1)}× faster (target ≥ 20×): ${verdict(speedup >= 20)}`);
console.log(`  memory: ${(memoryShare * 100).toFixed(1)} % of the reference, 1/${(1 / memoryShare).toFixed(1)} (target ≤ 1/5): ${verdict(memoryShare <= 0.2)}`);
