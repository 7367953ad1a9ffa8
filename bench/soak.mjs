// Soak: many rounds through the official SDK client against one server process, each with
// a reply carrying an image and a file, while a push-channel client stays connected as the
// page would. Prints the server's resident memory, open descriptors and threads at the
// start and every --every rounds, and the stored conversation's size beside them.
// Target: memory grows only with the stored conversation; descriptors and threads end
// where they began.
//   ZELK_BIN=<built binary> node bench/soak.mjs [--rounds 10000] [--per-conversation 50] [--every 1000]
import { readFile, readdir, stat } from 'node:fs/promises';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { startWatchedServer } from '../tests/support/watched_server.mjs';
import { callZelkBack, httpRequest, sleep, storageDir, submit, waitUntilWaiting } from '../tests/support/zelk.mjs';
import { mib, numericOption, verdict } from './statistics.mjs';

const ROUNDS = numericOption('rounds', 10_000);
const PER_CONVERSATION = numericOption('per-conversation', 50);
const EVERY = numericOption('every', 1000);
// Long enough for connection threads of the last requests to end.
const SETTLE_MS = 1500;

const IMAGE = { data: Buffer.alloc(3072, 7).toString('base64'), mimeType: 'image/png', name: 'screen.png' };
const fileOf = (index) => ({ name: 'notes.md', mimeType: 'text/markdown',
  data: Buffer.from(`第 ${index} 轮的附件\n`.repeat(40)).toString('base64') });

async function processFigures(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status)[1]);
  return { rssKiB: field('VmRSS'), threads: field('Threads'), fds: (await readdir(`/proc/${pid}/fd`)).length };
}

async function storedBytes(home) {
  try {
    return (await stat(path.join(storageDir(home), 'sessions.json'))).size;
  } catch {
    return 0;
  }
}

async function round(server, index) {
  const feedback = `第 ${index} 轮回复：继续`;
  const call = callZelkBack(server.client,
    { summary: `第 ${index} 轮工作报告：修改了解析器并补充了测试。`, model_name: 'soak-model' });
  await waitUntilWaiting(server.port);
  await submit(server.port, { feedback, images: [IMAGE], files: [fileOf(index)], history_context: '' });
  const result = await call;
  const text = result.content[0].text;
  if (!text.includes(feedback)) throw new Error(`round ${index} returned another reply`);
  if (!text.includes('notes.md')) throw new Error(`round ${index} lost its file`);
  if (result.content.length !== 2) throw new Error(`round ${index} lost its image`);
  if (index % PER_CONVERSATION === 0) {
    const reply = await httpRequest(server.port, 'POST', '/api/force-new-conversation');
    if (reply.status !== 200) throw new Error(`round ${index}: a new conversation was refused`);
  }
}

function line(label, figures, bytes, seconds) {
  return `${label.padEnd(12)} RSS ${mib(figures.rssKiB).padStart(10)}  fds ${String(figures.fds).padStart(4)}  ` +
    `threads ${String(figures.threads).padStart(3)}  sessions.json ${mib(bytes / 1024).padStart(9)}` +
    (seconds === undefined ? '' : `  ${seconds.toFixed(0)} s`);
}

const server = await startWatchedServer();
try {
  // The first round starts what a server starts lazily; the start figures follow it.
  await round(server, 0);
  await sleep(SETTLE_MS);
  const first = await processFigures(server.pid);
  console.log(`soak: ${ROUNDS} rounds, a new conversation every ${PER_CONVERSATION}, server pid ${server.pid}`);
  console.log(line('start', first, await storedBytes(server.home)));
  const began = performance.now();
  for (let index = 1; index <= ROUNDS; index += 1) {
    await round(server, index);
    if (index % EVERY === 0 && index < ROUNDS) {
      console.log(line(`round ${index}`, await processFigures(server.pid), await storedBytes(server.home),
        (performance.now() - began) / 1000));
    }
  }
  const seconds = (performance.now() - began) / 1000;
  await sleep(SETTLE_MS);
  const last = await processFigures(server.pid);
  const bytes = await storedBytes(server.home);
  console.log(line('end', last, bytes, seconds));
  const uploads = (await readdir(path.join(storageDir(server.home), 'uploads'))).length;
  console.log(`rounds per second ${(ROUNDS / seconds).toFixed(1)}; files kept ${uploads} of ${ROUNDS + 1}`);
  console.log(`RSS growth ${mib(last.rssKiB - first.rssKiB)} beside ${mib(bytes / 1024)} stored`);
  console.log(`descriptors end where they began: ${verdict(last.fds === first.fds)} (${first.fds} -> ${last.fds})`);
  console.log(`threads end where they began: ${verdict(last.threads === first.threads)} ` +
    `(${first.threads} -> ${last.threads})`);
} finally {
  await server.close();
}
