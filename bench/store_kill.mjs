// Kill -9 during saves: processes that save without pause (store_kill_worker), several
// on one storage directory, are killed with SIGKILL at random moments. After every kill
// the files must parse, sessions.json must hold at least as many conversations as just
// before the kill, and every conversation whose save a worker had confirmed.
//   node bench/store_kill.mjs [--kills 1000] [--workers 2] [--fresh-every 100]
//   (the worker from STORE_KILL_WORKER, else build/bench/store_kill_worker)
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { numericOption } from './statistics.mjs';

const KILLS = numericOption('kills', 1000);
const WORKERS = numericOption('workers', 2);
const FRESH_EVERY = numericOption('fresh-every', 100); // kills per storage directory, so the file stays small
const WORKER = process.env.STORE_KILL_WORKER ?? path.resolve('build/bench/store_kill_worker');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const randomMs = (low, high) => low + Math.random() * (high - low);

function startWorker(dir, label) {
  const child = spawn(WORKER, [dir, label], { stdio: ['ignore', 'pipe', 'inherit'] });
  const worker = { child, label, confirmed: [], pending: '' };
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    const lines = (worker.pending + chunk).split('\n');
    worker.pending = lines.pop();
    worker.confirmed.push(...lines);
  });
  worker.ended = new Promise((resolve) => child.on('close', (code, signal) => resolve(signal ?? code)));
  return worker;
}

async function readStore(dir) {
  let text;
  try {
    text = await readFile(path.join(dir, 'sessions.json'), 'utf8');
  } catch (error) {
    if (error.code === 'ENOENT') return { ids: new Set(), count: 0 };
    throw error;
  }
  const records = JSON.parse(text); // throws when the file does not parse
  if (!Array.isArray(records)) throw new Error('sessions.json holds no array');
  try {
    JSON.parse(await readFile(path.join(dir, 'settings.json'), 'utf8'));
  } catch (error) {
    if (error.code !== 'ENOENT') throw new Error(`settings.json: ${error.message}`);
  }
  return { ids: new Set(records.map((record) => record.id)), count: records.length };
}

const failures = [];
const counts = { kills: 0, confirmed: 0, directories: 0, largest: 0 };
const started = performance.now();
let root = null;
let dir = null;
let workers = [];
let serial = 0;

async function stopWorkers() {
  for (const worker of workers) worker.child.kill('SIGKILL');
  await Promise.all(workers.map((worker) => worker.ended));
  workers = [];
}

async function freshDirectory() {
  await stopWorkers();
  if (root) await rm(root, { recursive: true, force: true });
  root = await mkdtemp(path.join(tmpdir(), 'zelk-kill-'));
  dir = path.join(root, 'store');
  counts.directories += 1;
}

try {
  await freshDirectory();
  while (counts.kills < KILLS) {
    if (counts.kills > 0 && counts.kills % FRESH_EVERY === 0) await freshDirectory();
    while (workers.length < WORKERS) workers.push(startWorker(dir, `w${(serial += 1)}`));
    await sleep(randomMs(5, 60));

    const victim = workers.splice(Math.floor(Math.random() * workers.length), 1)[0];
    const before = await readStore(dir);
    victim.child.kill('SIGKILL');
    const how = await victim.ended;
    counts.kills += 1;
    if (how !== 'SIGKILL') failures.push(`kill ${counts.kills}: ${victim.label} ended by ${how}, not the kill`);
    counts.confirmed += victim.confirmed.length;

    try {
      const after = await readStore(dir); // the other workers go on saving meanwhile
      counts.largest = Math.max(counts.largest, after.count);
      if (after.count < before.count) failures.push(`kill ${counts.kills}: ${after.count} records, ${before.count} before`);
      const lost = victim.confirmed.filter((id) => !after.ids.has(id));
      if (lost.length) failures.push(`kill ${counts.kills}: confirmed conversations missing: ${lost.join(' ')}`);
    } catch (error) {
      failures.push(`kill ${counts.kills}: ${error.message}`);
    }
    if (counts.kills % 100 === 0) console.log(`  ${counts.kills} kills, ${failures.length} failures`);
  }
} finally {
  await stopWorkers();
  if (root) await rm(root, { recursive: true, force: true });
}

const seconds = (performance.now() - started) / 1000;
console.log(`kill -9 during saves: ${counts.kills} kills, ${WORKERS} workers per storage directory, ` +
  `${counts.directories} directories, ${seconds.toFixed(1)} s`);
console.log(`  conversations confirmed saved by the killed workers: ${counts.confirmed}; ` +
  `most records in one file: ${counts.largest}`);
console.log(`  after every kill: files parse, no fewer records, every confirmed conversation present: ` +
  `${failures.length === 0 ? 'held' : `FAILED ${failures.length} times`}`);
for (const failure of failures.slice(0, 20)) console.log(`    ${failure}`);
process.exitCode = failures.length === 0 ? 0 : 1;
