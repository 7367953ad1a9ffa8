// The desktop window's weight and speed on a private X display (Xvfb):
//   - the summed proportional set size (PSS) of our process and its web view helpers with a
//     report shown, beside the same page in `chromium --app=URL`, both measured in this run;
//   - zelk_back sent on a later call of a conversation → the report visible in the window,
//     the window having been closed (hidden) after the previous reply, as the page does.
//   - with --memory-only: PSS before the first call (window never shown), with a report shown
//     and after the reply with the window hidden, and no Chromium or latency rounds. Each
//     `--env NAME=VALUE` is set for our process only, to try the web engine's settings.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync } from 'node:fs';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { descendants } from '../tests/support/processes.mjs';
import { PushClient } from '../tests/support/push_client.mjs';
import {
  closeWindow, findWindow, startXvfb, watchRegion, windowState,
} from '../tests/support/x_display.mjs';
import { callZelkBack, sleep, startClient, submit, waitFor, waitUntilWaiting } from '../tests/support/zelk.mjs';
import { median, mib, ms, numericOption, percentile, verdict } from './statistics.mjs';

const ROUNDS = numericOption('rounds', 30);
const SETTLE_MS = numericOption('settle', 8000);
// --keep-shown: the window stays on screen between calls (the page's auto-hide switched off).
const KEEP_SHOWN = process.argv.includes('--keep-shown');
const MEMORY_ONLY = process.argv.includes('--memory-only');
const REPORTS = numericOption('reports', 50);
const EXTRA_ENV = Object.fromEntries(process.argv.flatMap((arg, i) => (process.argv[i - 1] === '--env' ? [arg.split('=')] : [])));
// The build folder of this checkout, unless ZELK_BIN names the program; the window tool is
// found beside it (or through ZELK_X_TOOL).
const BUILT = fileURLToPath(new URL('../build/mcp-ai-zelk', import.meta.url));
if (!process.env.ZELK_BIN && existsSync(BUILT)) process.env.ZELK_BIN = BUILT;
const CHROMIUM = process.env.CHROMIUM_BIN || '/usr/bin/chromium';
// The top of the report panel, in window coordinates at the window's 1400×900.
const REPORT_REGION = { x: 40, y: 130, width: 600, height: 200 };
const PSS_TARGET_KIB = 180 * 1024;
const SHOW_TARGET_MS = 200;

// PSS shares each library page among the processes that map it, so it falls while another
// WebKit program runs beside ours; the private part (USS) does not depend on what else runs.
async function memoryKiB(pid) {
  const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
  return { pss: field('Pss'), uss: field('Private_Clean') + field('Private_Dirty') };
}

async function commandName(pid) {
  return (await readFile(`/proc/${pid}/comm`, 'utf8').catch(() => '?')).trim();
}

// PSS (and USS) of every process of the tree, summed, and PSS per process name.
async function treePss(root) {
  const parts = [];
  for (const pid of [root, ...await descendants(root)]) parts.push({ name: await commandName(pid), ...await memoryKiB(pid) });
  return { total: parts.reduce((sum, part) => sum + part.pss, 0), uss: parts.reduce((sum, part) => sum + part.uss, 0), parts };
}

const describeParts = (parts) => parts.filter((part) => part.pss > 0)
  .map((part) => `${part.name} ${mib(part.pss)}`).join(', ');

// WebKit web processes not of our tree: each shares our library pages and lowers our PSS.
async function otherWebKitProcesses(root) {
  const ours = new Set([root, ...await descendants(root)].map(String));
  const pids = (await readdir('/proc')).filter((name) => /^\d+$/.test(name) && !ours.has(name));
  const names = await Promise.all(pids.map((pid) => commandName(pid)));
  return names.filter((name) => name.startsWith('WebKitWebProces')).length;
}

async function startChromiumApp(display, url) {
  const profile = await mkdtemp(path.join(os.tmpdir(), 'zelk-bench-chromium-'));
  const child = spawn(CHROMIUM, [`--app=${url}`, '--no-sandbox', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', `--user-data-dir=${profile}`, '--window-size=1400,900'],
  { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  return {
    pid: child.pid,
    async stop() {
      child.kill('SIGTERM');
      await once(child, 'exit');
      await rm(profile, { recursive: true, force: true });
    },
  };
}

function lineReader(child) {
  const lines = createInterface({ input: child.stdout });
  const queue = [];
  const waiting = [];
  lines.on('line', (line) => (waiting.length ? waiting.shift()(line) : queue.push(line)));
  return () => (queue.length ? Promise.resolve(queue.shift()) : new Promise((resolve) => waiting.push(resolve)));
}

const report = (name) => `# Report ${name}\n\nThe report **${name}**, shown in the desktop window.\n\n`
  + `- files changed: ${name === 'A' ? 3 : 7}\n- tests: passing`;

// PSS before any call, with a report, and hidden after the reply: what lazy creation of the
// web view and freeing it while hidden could save.
async function memoryOnly(xvfb, session) {
  const port = await session.webPort();
  await sleep(SETTLE_MS);
  const idle = await treePss(session.pid);
  const sentAt = performance.now();
  const call = callZelkBack(session.client, { summary: report('first'), model_name: 'Bench Model' });
  const id = await waitFor(async () => {
    const found = await findWindow(xvfb.display, 0).catch(() => null);
    return found && (await windowState(xvfb.display, found)) === 'viewable' ? found : null;
  }, { interval: 5, what: 'the window' });
  const mappedAfter = performance.now() - sentAt;
  await waitUntilWaiting(port);
  await sleep(SETTLE_MS);
  const shown = await treePss(session.pid);
  await submit(port, { feedback: 'next' });
  await call;
  await closeWindow(xvfb.display, id);
  await sleep(SETTLE_MS);
  const hidden = await treePss(session.pid);
  // Many later reports, each shown and answered, then one left on screen.
  for (let round = 0; round < REPORTS; ++round) {
    const later = callZelkBack(session.client, { summary: report(round % 2 ? 'A' : 'B'), model_name: 'Bench Model' });
    await waitUntilWaiting(port);
    await submit(port, { feedback: `answer ${round}` });
    await later;
  }
  const last = callZelkBack(session.client, { summary: report('last'), model_name: 'Bench Model' });
  await waitUntilWaiting(port);
  await sleep(SETTLE_MS);
  const afterMany = await treePss(session.pid);
  await submit(port, { feedback: 'done' });
  await last;
  const settings = Object.entries(EXTRA_ENV).map(([name, value]) => `${name}=${value}`).join(' ') || 'as built';
  console.log(`desktop window PSS on Xvfb (${settings})`);
  const rows = [['before the first call', idle], ['with a report shown', shown], ['hidden after the reply', hidden],
    [`shown after ${REPORTS} more`, afterMany]];
  for (const [what, pss] of rows) console.log(`  ${what.padEnd(24)} ${mib(pss.total)} (${describeParts(pss.parts)}); USS ${mib(pss.uss)}`);
  console.log(`  first call sent → window on screen: ${ms(mappedAfter)}`);
  console.log(`  target: at most ${mib(PSS_TARGET_KIB)} with a report shown: ${verdict(shown.total <= PSS_TARGET_KIB)}`);
  console.log(`  load average: ${os.loadavg().map((load) => load.toFixed(2)).join(' ')}; other WebKit processes running: ${await otherWebKitProcesses(session.pid)}`);
}

async function main() {
  const xvfb = await startXvfb();
  const session = await startClient({ env: { DISPLAY: xvfb.display, ...EXTRA_ENV } });
  if (MEMORY_ONLY) {
    try {
      await memoryOnly(xvfb, session);
    } finally {
      await session.close();
      await xvfb.stop();
    }
    return;
  }
  let chromium;
  let watcher;
  let push;
  try {
    const port = await session.webPort();
    const url = `http://127.0.0.1:${port}`;
    const answer = async (call) => {
      await waitUntilWaiting(port);
      await submit(port, { feedback: 'next' });
      await call;
    };

    // First call: the window appears with a report in it.
    const first = callZelkBack(session.client, { summary: report('first'), model_name: 'Bench Model' });
    const id = await waitFor(async () => {
      const found = await findWindow(xvfb.display, 0).catch(() => null);
      return found && (await windowState(xvfb.display, found)) === 'viewable' ? found : null;
    }, { what: 'the window' });
    await waitUntilWaiting(port);

    chromium = await startChromiumApp(xvfb.display, url);
    await sleep(SETTLE_MS);
    const ours = await treePss(session.pid);
    const theirs = await treePss(chromium.pid);
    await chromium.stop();
    chromium = null;
    await submit(port, { feedback: 'next' });
    await first;

    // Later calls: hidden after each reply, shown again by the next call. Two reports take
    // turns; their pixels are learned in two warm-up rounds, and a measured round ends when the
    // window shows exactly the pixels of its report.
    watcher = watchRegion(xvfb.display, id, REPORT_REGION);
    const nextLine = lineReader(watcher);
    const hideWindow = async () => {
      await closeWindow(xvfb.display, id);
      await waitFor(async () => (await windowState(xvfb.display, id)) !== 'viewable', { what: 'the window to hide' });
    };
    for (const name of ['A', 'B']) {
      await hideWindow();
      const call = callZelkBack(session.client, { summary: report(name), model_name: 'Bench Model' });
      await waitUntilWaiting(port);
      await sleep(1500);
      watcher.stdin.write(`learn ${name}\n`);
      if ((await nextLine()) !== 'learned') throw new Error('the window is not on screen');
      await answer(call);
    }
    // The push is seen by a client of our own beside the page: the time the page gets it.
    push = await PushClient.connect(port);
    let pushedAt = null;
    push.socket.on('message', (data) => {
      if (pushedAt === null && JSON.parse(data.toString()).type === 'new_session') pushedAt = performance.now();
    });
    const latencies = [];
    const toPush = [];
    for (let round = 1; round <= ROUNDS; ++round) {
      const name = round % 2 ? 'A' : 'B';
      if (!KEEP_SHOWN) await hideWindow();
      pushedAt = null;
      watcher.stdin.write(`go ${name}\n`);
      const sentAt = performance.now();
      const call = callZelkBack(session.client, { summary: report(name), model_name: 'Bench Model' });
      const took = Number(await nextLine());
      if (took < 0) throw new Error(`round ${round}: report ${name} never appeared`);
      latencies.push(took);
      if (pushedAt !== null) toPush.push(pushedAt - sentAt);
      await answer(call);
    }

    const showMedian = median(latencies);
    console.log(`desktop window on Xvfb, ${ROUNDS} later calls, window ${KEEP_SHOWN ? 'kept on screen' : 'hidden'} between calls`);
    console.log(`  PSS with a report shown   mcp-ai-zelk ${mib(ours.total)} (${describeParts(ours.parts)}); USS ${mib(ours.uss)}`);
    console.log(`                            chromium --app ${mib(theirs.total)} over ${theirs.parts.length} processes`);
    console.log(`  target: at most ${mib(PSS_TARGET_KIB)} and below Chromium's: `
      + verdict(ours.total <= PSS_TARGET_KIB && ours.total < theirs.total));
    console.log(`  zelk_back sent → report visible: median ${ms(showMedian)}, p90 ${ms(percentile(latencies, 0.9))}, `
      + `max ${ms(Math.max(...latencies))}`);
    console.log(`    of which call sent → push: median ${ms(median(toPush))}, p90 ${ms(percentile(toPush, 0.9))}; `
      + `push → visible: median ${ms(showMedian - median(toPush))}`);
    console.log(`  target: median under ${SHOW_TARGET_MS} ms: ${verdict(showMedian < SHOW_TARGET_MS)}`);
    console.log(`  load average during the run: ${os.loadavg().map((load) => load.toFixed(2)).join(' ')} on ${os.cpus().length} cores`);
  } finally {
    watcher?.kill();
    push?.close();
    await chromium?.stop();
    await session.close();
    await xvfb.stop();
  }
}

await main();
