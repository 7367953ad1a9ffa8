// A long history: start-up, memory, the conversation list, changes and the page, for two
// builds side by side on the same generated stores.
//   node bench/history_scale.mjs --before BIN --after BIN --stores DIR SIZE...
// DIR/<size>/sessions.json are the stores (bench/make_store.py writes them).
import { copyFile, readFile, rm, stat } from 'node:fs/promises';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import { launchBrowser } from '../tests/support/browser.mjs';
import { RawSession, httpRequest, makeHome, sleep, storageDir, waitFor } from '../tests/support/zelk.mjs';

const args = process.argv.slice(2);
const option = (name) => args[args.indexOf(`--${name}`) + 1];
const builds = { before: option('before'), after: option('after') };
const stores = option('stores');
const sizes = args.filter((arg, i) => /^\d+$/.test(arg) && !args[i - 1]?.startsWith('--'));
const CHANGES = 5;
const LIGHT_PAGE = 100;
const LIGHT_TEXT = 200;

const cpuTicks = async (pid) => {
  const fields = (await readFile(`/proc/${pid}/stat`, 'utf8')).split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);  // utime + stime
};
const rssAnonKiB = async (pid) => Number((await readFile(`/proc/${pid}/status`, 'utf8')).match(/RssAnon:\s+(\d+)/)[1]);

// The first page of the light listing the page fetches, from the whole records.
function lightPageBytes(records) {
  const text = (value) => (typeof value === 'string' ? value : '');
  const cut = (value) => Array.from(text(value)).slice(0, LIGHT_TEXT).join('');
  const entries = records.slice(0, LIGHT_PAGE).map((record) => {
    const messages = Array.isArray(record.messages) ? record.messages : [];
    const user = messages.find((message) => message && message.role === 'user');
    return {
      id: text(record.id), timestamp: text(record.timestamp),
      completed_at: typeof record.completed_at === 'string' ? record.completed_at : null,
      status: text(record.status), auto_title: text(record.auto_title),
      ...(typeof record.custom_title === 'string' ? { custom_title: record.custom_title } : {}),
      message_count: messages.length, first_user_text: cut(user?.text), summary: cut(record.summary),
    };
  });
  return Buffer.byteLength(JSON.stringify({ total: records.length, offset: 0, sessions: entries }));
}

// One start: spawn → initialize answered, and spawn → the store answers (a lookup of a
// conversation that does not exist is answered only once the store has loaded).
async function start(binary, home) {
  // An editor starts the server on a store written long ago: let earlier writes reach the
  // disk first, so that their write-back does not slow the start being measured.
  execFileSync('sync');
  const started = performance.now();
  const session = await RawSession.start({ command: binary, args: ['server'], home });
  const reply = await session.request('initialize', {
    protocolVersion: '2025-11-25', capabilities: {}, clientInfo: { name: 'zelk-bench', version: '1.0.0' },
  });
  const initialize = performance.now() - started;
  if (!reply.message.result) throw new Error(`initialize failed: ${reply.line}`);
  session.send({ jsonrpc: '2.0', method: 'notifications/initialized' });
  const port = await session.webPort();
  await waitFor(async () => (await httpRequest(port, 'GET', '/api/session/none')).status === 404,
    { interval: 1, what: 'the store' });
  return { session, port, started, initialize, ready: performance.now() - started };
}

const STARTS = 5;  // start figures are the median of this many starts
const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

async function measure(binary, size, browser) {
  const home = await makeHome();
  const file = path.join(storageDir(home), 'sessions.json');
  await copyFile(path.join(stores, String(size), 'sessions.json'), file);
  const row = {};
  const starts = [];
  for (let i = 1; i < STARTS; i += 1) {
    const once = await start(binary, home);
    await once.session.close();
    starts.push(once);
  }
  const { session, port, started, ...last } = await start(binary, home);
  starts.push(last);
  row.initialize = median(starts.map((one) => one.initialize));
  row.ready = median(starts.map((one) => one.ready));
  try {
    await sleep(Math.max(0, 1000 - (performance.now() - started)));
    row.rssAnon = await rssAnonKiB(session.pid);

    let begun = performance.now();
    const all = await (await fetch(`http://127.0.0.1:${port}/api/sessions`)).text();
    row.listTime = performance.now() - begun;
    row.listBytes = Buffer.byteLength(all);
    const records = JSON.parse(all);
    // The list the page fetches at load and after each reply; a build without the light
    // listing is given what that listing would weigh.
    const light = await fetch(`http://127.0.0.1:${port}/api/session-list?offset=0&limit=100`);
    const lightText = await light.text();
    row.lightBytes = light.status === 200 && lightText.startsWith('{"total"')
      ? Buffer.byteLength(lightText) : lightPageBytes(records);

    if (records.length > 0) {
      const cpuBefore = await cpuTicks(session.pid);
      const durable = [];
      for (let i = 0; i < CHANGES; i += 1) {
        begun = performance.now();
        // Answered once the change is in the file (the route waits for the save).
        const answer = await httpRequest(port, 'POST', `/api/session/${records[i % records.length].id}/rename`,
          { body: { title: `bench ${i}` } });
        if (answer.status !== 200) throw new Error(`rename: ${answer.status} ${answer.body}`);
        durable.push(performance.now() - begun);
      }
      row.cpuPerChange = ((await cpuTicks(session.pid)) - cpuBefore) * 10 / CHANGES;  // 100 ticks a second
      row.durable = durable.sort((a, b) => a - b)[CHANGES >> 1];
      row.written = (await stat(file)).size;
    }

    if (records.length > 1) {  // the sidebar shows more than its placeholder
      const page = await browser.context.newPage();
      begun = performance.now();
      await page.goto(`http://127.0.0.1:${port}/`);
      try {
        await page.waitForFunction(() => document.querySelector('#chatSidebarList')?.children.length > 1,
          undefined, { timeout: 60_000, polling: 'raf' });
        row.sidebar = performance.now() - begun;
        row.heap = (await page.evaluate(() => performance.memory?.usedJSHeapSize ?? NaN)) / 1024;
      } catch (error) {  // shown as "—": the page gave up or took longer than a minute
        process.stderr.write(`[bench] ${size}: no sidebar within a minute: ${error.message.split('\n')[0]}\n`);
      }
      await page.close();
    }
  } finally {
    await session.close();
    await rm(home, { recursive: true, force: true });
  }
  return row;
}

const METRICS = [
  ['spawn → initialize answered', 'initialize', (v) => `${v.toFixed(1)} ms`],
  ['store ready', 'ready', (v) => `${v.toFixed(1)} ms`],
  ['RssAnon 1 s after spawn', 'rssAnon', (v) => `${(v / 1024).toFixed(1)} MiB`],
  ['GET /api/sessions bytes', 'listBytes', (v) => `${(v / 1e6).toFixed(2)} MB`],
  ['GET /api/sessions time', 'listTime', (v) => `${v.toFixed(1)} ms`],
  [`light listing, first ${LIGHT_PAGE}`, 'lightBytes', (v) => `${(v / 1e3).toFixed(1)} KB`],
  ['CPU per change', 'cpuPerChange', (v) => `${v.toFixed(1)} ms`],
  ['change → durable (median)', 'durable', (v) => `${v.toFixed(1)} ms`],
  ['bytes written per change', 'written', (v) => `${(v / 1e6).toFixed(2)} MB`],
  ['page load → sidebar shown', 'sidebar', (v) => `${v.toFixed(0)} ms`],
  ['page script heap', 'heap', (v) => `${(v / 1024).toFixed(1)} MiB`],
];

const browser = await launchBrowser();
try {
  const rows = [];
  for (const size of sizes) {
    const result = {};
    for (const [label, binary] of Object.entries(builds)) result[label] = await measure(binary, Number(size), browser);
    rows.push([size, result]);
    process.stderr.write(`[bench] ${size} conversations measured\n`);
  }
  const show = (format, value) => (value === undefined || Number.isNaN(value) ? '—' : format(value));
  console.log(`| conversations | figure | before | after |\n|---:|---|---:|---:|`);
  for (const [size, result] of rows) {
    for (const [label, key, format] of METRICS) {
      console.log(`| ${size} | ${label} | ${show(format, result.before[key])} | ${show(format, result.after[key])} |`);
    }
  }
} finally {
  await browser.close();
}
