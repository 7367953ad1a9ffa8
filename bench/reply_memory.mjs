// Peak memory of large replies: for each kind (a text reply, an image, a file, and a summary
// of that size arriving over stdin) and size, a fresh server takes one zelk_back round, and
// its peak resident memory (VmHWM) is read once the tool result has reached the client.
// Beside it, in the same run, the yardstick: the peak of a process that reads a body of the
// same size into memory once.
//   ZELK_BIN=<built binary> node bench/reply_memory.mjs [--sizes 10,100,400] [--kinds text,image,file,summary]
import { spawn, spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { makeHome, readActivePort, serverEnv, waitFor, zelkBinary } from '../tests/support/zelk.mjs';

const MIB = 1 << 20;
const TARGET_FACTOR = 3;
const TARGET_FIXED_MIB = 40;

function listOption(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  return index >= 0 ? process.argv[index + 1].split(',') : fallback;
}
const SIZES = listOption('sizes', ['10', '100', '400']).map(Number);
const KINDS = listOption('kinds', ['text', 'image', 'file', 'summary']);

async function statusKiB(pid, field) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  const match = new RegExp(`^${field}:\\s+(\\d+)\\s+kB`, 'm').exec(status);
  if (!match) throw new Error(`no ${field} for process ${pid}`);
  return Number(match[1]);
}

// Text of exactly `bytes` bytes as it stands inside a JSON string: mixed ASCII, CJK and
// escaped line breaks, as a long pasted log or document would be.
function jsonTextOfSize(bytes) {
  const unit = Buffer.from('The build log, line by line: 构建日志逐行检查 ok\\n');
  const out = Buffer.alloc(bytes, 'x');
  for (let at = 0; at + unit.length <= bytes; at += unit.length) unit.copy(out, at);
  return out;
}

// Base64 whose JSON body comes to about `bytes` bytes.
function base64OfSize(bytes) {
  return Buffer.from(randomBytes(Math.floor(bytes / 4) * 3).toString('base64'), 'latin1');
}

function replyBody(kind, bytes) {
  const wrap = (head, middle, tail) => Buffer.concat([Buffer.from(head), middle, Buffer.from(tail)]);
  if (kind === 'text') return wrap('{"feedback":"', jsonTextOfSize(bytes - 16), '"}');
  if (kind === 'image')
    return wrap('{"feedback":"see","images":[{"name":"shot.png","mimeType":"image/png","data":"', base64OfSize(bytes - 100), '"}]}');
  return wrap('{"feedback":"see","files":[{"name":"dump.bin","mimeType":"application/octet-stream","data":"',
    base64OfSize(bytes - 120), '"}]}');
}

// A server spoken to line by line; response lines are only measured and identified, never
// kept whole, so a result of hundreds of megabytes costs the client little.
class Server {
  constructor(home) {
    this.home = home;
    this.child = spawn(zelkBinary(), ['server'], { env: serverEnv(home), stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stdin.on('error', () => {});
    this.stderr = '';
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (chunk) => { this.stderr += chunk; });
    this.lines = [];  // { head, bytes }
    this.waiters = [];
    let head = '', bytes = 0;
    this.child.stdout.on('data', (chunk) => {
      let start = 0;
      for (let end; (end = chunk.indexOf(10, start)) >= 0; start = end + 1) {
        if (head.length < 200) head += chunk.subarray(start, Math.min(end, start + 200)).toString('latin1');
        bytes += end - start;
        this.lines.push({ head, bytes });
        head = '';
        bytes = 0;
        for (const waiter of this.waiters.splice(0)) waiter();
      }
      if (head.length < 200) head += chunk.subarray(start, start + 200).toString('latin1');
      bytes += chunk.length - start;
    });
    this.exited = new Promise((resolve) => this.child.once('exit', resolve));
  }

  get pid() { return this.child.pid; }

  write(buffer) {
    return new Promise((resolve) => { if (this.child.stdin.write(buffer)) resolve(); else this.child.stdin.once('drain', resolve); });
  }

  async responseTo(id, timeout = 600_000) {
    const marker = `"id":${id}`;
    const deadline = Date.now() + timeout;
    for (;;) {
      const index = this.lines.findIndex((line) => line.head.includes(marker) && !line.head.includes('"method"'));
      if (index >= 0) return this.lines.splice(index, 1)[0];
      if (Date.now() > deadline) throw new Error(`no response to ${id}; stderr: ${this.stderr}`);
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, 1000);
        this.waiters.push(() => { clearTimeout(timer); resolve(); });
      });
    }
  }

  async close() {
    this.child.stdin.end();
    const ended = await Promise.race([this.exited, new Promise((resolve) => setTimeout(() => resolve(null), 20_000))]);
    if (ended === null) {
      this.child.kill('SIGKILL');
      await this.exited;
    }
  }
}

function post(port, body) {
  return new Promise((resolve, reject) => {
    const request = http.request({
      host: '127.0.0.1', port, path: '/submit', method: 'POST',
      headers: { 'content-type': 'application/json', 'content-length': body.length },
    }, (response) => {
      let text = '';
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, text }));
    });
    request.on('error', reject);
    request.end(body);
  });
}

async function waiting(port) {
  return waitFor(async () => {
    const text = await new Promise((resolve, reject) => {
      http.get({ host: '127.0.0.1', port, path: '/api/session-status' }, (response) => {
        let body = '';
        response.on('data', (chunk) => { body += chunk; });
        response.on('end', () => resolve(body));
      }).on('error', reject);
    });
    return JSON.parse(text).waiting;
  }, { timeout: 600_000, interval: 50, what: 'the call to wait' });
}

function callLine(id, summaryJsonText) {
  return Buffer.concat([
    Buffer.from(`{"jsonrpc":"2.0","id":${id},"method":"tools/call","params":{"name":"zelk_back","arguments":{"model_name":"bench","summary":"`),
    summaryJsonText,
    Buffer.from('"}}}\n'),
  ]);
}

// One round on a fresh server; returns its peak before the round and at its end, in KiB.
async function measure(kind, bytes) {
  const home = await makeHome();
  const server = new Server(home);
  try {
    await server.write(Buffer.from(`${JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'initialize',
      params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'bench', version: '1' } } })}\n`));
    await server.responseTo(1, 10_000);
    await server.write(Buffer.from('{"jsonrpc":"2.0","method":"notifications/initialized"}\n'));
    const start = await statusKiB(server.pid, 'VmHWM');
    let body = kind === 'summary' ? jsonTextOfSize(bytes) : replyBody(kind, bytes);
    const line = callLine(2, kind === 'summary' ? body : Buffer.from('A short report.'));
    body = kind === 'summary' ? Buffer.from('{"feedback":"ok"}') : body;
    await server.write(line);
    const port = await readActivePort(home, 600_000);
    await waiting(port);
    const answer = await post(port, body);
    if (answer.status !== 200) throw new Error(`/submit answered ${answer.status}: ${answer.text}`);
    const result = await server.responseTo(2);
    if (result.head.includes('"isError":true')) throw new Error(`tool error: ${result.head}`);
    const peak = await statusKiB(server.pid, 'VmHWM');
    return { start, peak, resultBytes: result.bytes };
  } finally {
    await server.close();
    await rm(home, { recursive: true, force: true });
  }
}

// The yardstick: a process that reads the body from a file into one buffer, and its peak.
async function yardstick(bytes, dir) {
  const file = path.join(dir, 'body');
  await writeFile(file, Buffer.alloc(bytes, 'x'));
  const script = 'import sys\ndata = open(sys.argv[1], "rb").read()\n' +
    'print([l for l in open("/proc/self/status") if l.startswith("VmHWM")][0].split()[1])';
  const run = spawnSync('python3', ['-c', script, file], { encoding: 'utf8' });
  await rm(file, { force: true });
  if (run.status !== 0) throw new Error(`yardstick failed: ${run.stderr}`);
  return Number(run.stdout.trim());
}

const mibText = (kib) => (kib / 1024).toFixed(0).padStart(6);
const dir = await mkdtemp(path.join(os.tmpdir(), 'zelk-reply-memory-'));
try {
  console.log('kind    | body MiB | start MiB | peak MiB | peak/body | read-once MiB | peak/read-once | target');
  console.log('--------|----------|-----------|----------|-----------|---------------|----------------|-------');
  for (const size of SIZES) {
    const bytes = size * MIB;
    const once = await yardstick(bytes, dir);
    for (const kind of KINDS) {
      const { start, peak } = await measure(kind, bytes);
      const met = peak / 1024 <= TARGET_FACTOR * size + TARGET_FIXED_MIB;
      console.log(`${kind.padEnd(7)} | ${String(size).padStart(8)} | ${mibText(start).padStart(9)} | ${mibText(peak).padStart(8)} | ` +
        `${(peak / 1024 / size).toFixed(2).padStart(9)} | ${mibText(once).padStart(13)} | ${(peak / once).toFixed(2).padStart(14)} | ${met ? 'met' : 'MISSED'}`);
    }
  }
  console.log(`target: peak ≤ ${TARGET_FACTOR} × body + ${TARGET_FIXED_MIB} MiB`);
} finally {
  await rm(dir, { recursive: true, force: true });
}
