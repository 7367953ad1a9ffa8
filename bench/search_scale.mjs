// Finding a conversation in a long history: GET /api/session-search on a generated store,
// beside two yardsticks measured in the same run on the same store: GNU grep scanning the
// file for the same text (case-insensitive, fixed string), and the first page of the
// light listing. Also the server's RssAnon before and after the searches.
//   node bench/search_scale.mjs --stores DIR [--runs 15] SIZE...
// ZELK_BIN: the binary; DIR/<size>/sessions.json are the stores (bench/make_store.py).
import { copyFile, readFile, rm } from 'node:fs/promises';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import { RawSession, httpRequest, makeHome, sleep, storageDir, waitFor, zelkBinary } from '../tests/support/zelk.mjs';
import { median, mib, ms, numericOption, percentile, verdict } from './statistics.mjs';

const args = process.argv.slice(2);
const stores = args[args.indexOf('--stores') + 1];
const runs = numericOption('runs', 15);
const sizes = args.filter((arg, i) => /^\d+$/.test(arg) && !args[i - 1]?.startsWith('--'));
const TARGET_MS = 150;

// Common words (almost every record is read whole), a case variant, CJK, a phrase, texts
// found nowhere, text found only in member names and folders (the raw JSON holds it in every
// record, the searched strings never), and a quote (no shortcut through the raw JSON).
const QUERIES = ['parser', 'PARSER', '配置 文件', 'refactor of the parser so', 'no such words', '项目',
  'user', '"the'];

const rssAnonKiB = async (pid) => Number((await readFile(`/proc/${pid}/status`, 'utf8')).match(/RssAnon:\s+(\d+)/)[1]);

async function timed(port, route) {
  const begun = performance.now();
  const answer = await fetch(`http://127.0.0.1:${port}${route}`);
  const body = await answer.text();
  const time = performance.now() - begun;
  if (answer.status !== 200) throw new Error(`${route}: ${answer.status} ${body}`);
  return { time, body };
}

function grepTime(file, text) {
  const begun = performance.now();
  const result = spawnSync('grep', ['-c', '-i', '-F', '--', text, file], { encoding: 'utf8' });
  const time = performance.now() - begun;
  if (result.status > 1) throw new Error(`grep: ${result.stderr}`);
  return time;
}

async function measure(size) {
  const home = await makeHome();
  const file = path.join(storageDir(home), 'sessions.json');
  await copyFile(path.join(stores, String(size), 'sessions.json'), file);
  const session = await RawSession.start({ command: zelkBinary(), args: ['server'], home });
  const rows = [];
  let memory;
  try {
    await session.request('initialize', {
      protocolVersion: '2025-11-25', capabilities: {}, clientInfo: { name: 'zelk-bench', version: '1.0.0' },
    });
    session.send({ jsonrpc: '2.0', method: 'notifications/initialized' });
    const port = await session.webPort();
    await waitFor(async () => (await httpRequest(port, 'GET', '/api/session/none')).status === 404,
      { interval: 5, what: 'the store' });
    await sleep(500);
    memory = { before: await rssAnonKiB(session.pid) };
    const listing = [];
    for (let i = 0; i <= runs; i += 1) listing.push((await timed(port, '/api/session-list?offset=0&limit=100')).time);
    for (const text of QUERIES) {
      const route = `/api/session-search?q=${encodeURIComponent(text)}&offset=0&limit=100`;
      const times = [];
      const grep = [];
      let total;
      for (let i = 0; i <= runs; i += 1) {  // the first of each is a warm-up
        const { time, body } = await timed(port, route);
        total = JSON.parse(body).total;
        const yardstick = grepTime(file, text);
        if (i > 0) {
          times.push(time);
          grep.push(yardstick);
        }
      }
      rows.push({ text, total, times, grep, listing: listing.slice(1) });
    }
    memory.after = await rssAnonKiB(session.pid);
  } finally {
    await session.close();
    await rm(home, { recursive: true, force: true });
  }
  return { rows, memory };
}

let met = true;
console.log(`| conversations | text | matches | search median | search p95 | grep -ciF median | light listing median | ≤ ${TARGET_MS} ms |`);
console.log('|---:|---|---:|---:|---:|---:|---:|---|');
const memoryLines = [];
for (const size of sizes) {
  const { rows, memory } = await measure(Number(size));
  for (const row of rows) {
    const worst = percentile(row.times, 0.95);
    met = met && worst <= TARGET_MS;
    console.log(`| ${size} | \`${row.text}\` | ${row.total} | ${ms(median(row.times))} | ${ms(worst)} | `
      + `${ms(median(row.grep))} | ${ms(median(row.listing))} | ${verdict(worst <= TARGET_MS)} |`);
  }
  memoryLines.push(`| ${size} | ${mib(memory.before)} | ${mib(memory.after)} |`);
}
console.log('\n| conversations | RssAnon before the searches | RssAnon after them |\n|---:|---:|---:|');
for (const line of memoryLines) console.log(line);
process.exitCode = met ? 0 : 1;
