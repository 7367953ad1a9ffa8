// Reply latency: from the moment a reply is POSTed to /submit until the zelk_back result
// reaches the SDK client, median and p99 over many rounds, with resident memory before and
// after the rounds; mcp-ai-zelk beside the TypeScript-SDK reference with the same blocking
// loop. Target: median at most half of the reference's.
//   ZELK_BIN=<built binary> node bench/reply_latency.mjs [--rounds N]
import { stat } from 'node:fs/promises';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { callZelkBack, readVmRssKiB, startClient, storageDir, waitUntilWaiting } from '../tests/support/zelk.mjs';
import { preparePost } from './prepared_post.mjs';
import { median, mib, ms, numericOption, percentile, verdict } from './statistics.mjs';
import { referenceSubject, zelkSubject } from './subjects.mjs';

const ROUNDS = numericOption('rounds', 200);
const WARM_UP = 5;

async function round(session, port, index) {
  const reply = `第 ${index} 轮回复`;
  const call = callZelkBack(session.client,
    { summary: `第 ${index} 轮工作报告：修改了解析器并补充了测试。`, model_name: 'bench-model' });
  const post = await preparePost(port, '/submit', { feedback: reply });
  await waitUntilWaiting(port);
  const sent = performance.now();
  const answered = post.send();
  const result = await call;
  const elapsed = performance.now() - sent;
  const statusLine = await answered;
  if (!statusLine.includes(' 200 ')) throw new Error(`round ${index}: /submit answered ${statusLine}`);
  if (!result.content[0].text.includes(reply)) throw new Error(`round ${index} returned another reply`);
  return elapsed;
}

async function fileSize(file) {
  try {
    return (await stat(file)).size;
  } catch {
    return 0;
  }
}

async function start(subject) {
  const session = await startClient({ command: subject.command, args: subject.args });
  return { subject, session, port: await session.webPort(), latencies: [] };
}

async function figures({ subject, session, latencies, rssBefore }) {
  return {
    label: subject.label,
    median: median(latencies),
    p99: percentile(latencies, 0.99),
    rssBefore,
    rssAfter: await readVmRssKiB(session.pid),
    storedBytes: await fileSize(path.join(storageDir(session.home), 'sessions.json')),
  };
}

// Both servers run side by side and take turns, so load from elsewhere on the machine
// falls on both alike.
const runs = [await start(zelkSubject()), await start(referenceSubject('with_feedback.mjs'))];
let ours;
let reference;
try {
  for (const run of runs) {
    for (let i = 0; i < WARM_UP; i += 1) await round(run.session, run.port, -i - 1);
    run.rssBefore = await readVmRssKiB(run.session.pid);
  }
  for (let i = 0; i < ROUNDS; i += 1) {
    for (const run of runs) run.latencies.push(await round(run.session, run.port, i));
  }
  [ours, reference] = await Promise.all(runs.map(figures));
} finally {
  await Promise.all(runs.map((run) => run.session.close()));
}

console.log(`reply latency: POST /submit sent → zelk_back result at the SDK client; ${ROUNDS} rounds each, taking turns, after ${WARM_UP} warm-up rounds`);
for (const row of [ours, reference]) {
  console.log(`  ${row.label.padEnd(28)} median ${ms(row.median).padStart(9)}   p99 ${ms(row.p99).padStart(9)}`
    + `   VmRSS ${mib(row.rssBefore)} → ${mib(row.rssAfter)}`
    + (row.storedBytes ? `   (sessions.json ${(row.storedBytes / 1024).toFixed(1)} KiB)` : ''));
}
const share = ours.median / reference.median;
console.log(`  median: ${(share * 100).toFixed(1)} % of the reference's (target ≤ 50 %): ${verdict(share <= 0.5)}`);
