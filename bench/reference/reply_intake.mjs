// A loopback HTTP intake shaped like mcp-ai-zelk's: POST /submit hands a reply to the
// waiting call or queues it for the next one; GET /api/session-status tells whether a
// call waits. Its port is advertised in the same port file, so one harness drives both.
import { mkdir, writeFile } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

export async function startReplyIntake() {
  let waiter = null;   // resolve function of the waiting call
  let queued = null;   // reply given while no call waited

  const answer = (response, body) => {
    response.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Cache-Control': 'no-cache' });
    response.end(JSON.stringify(body));
  };

  const server = http.createServer((request, response) => {
    if (request.method === 'GET' && request.url === '/api/session-status') {
      answer(response, { waiting: waiter !== null, has_pending: queued !== null });
      return;
    }
    if (request.method !== 'POST' || request.url !== '/submit') {
      response.writeHead(404).end();
      return;
    }
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      let reply;
      try {
        reply = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      } catch {
        reply = { feedback: Buffer.concat(chunks).toString('utf8') };
      }
      const handOver = waiter;
      waiter = null;
      if (handOver) handOver(reply);
      else queued = reply;
      answer(response, { status: 'ok', pending: !handOver });
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

  const storage = path.join(os.homedir(), '.mcp-ai-zelk');
  await mkdir(storage, { recursive: true });
  await writeFile(path.join(storage, 'active_port'), String(server.address().port));

  return {
    // Resolves with the next reply; a queued one at once. The signal ends the wait.
    nextReply(signal) {
      if (queued) {
        const reply = queued;
        queued = null;
        return Promise.resolve(reply);
      }
      return new Promise((resolve, reject) => {
        waiter = resolve;
        signal?.addEventListener('abort', () => {
          if (waiter === resolve) waiter = null;
          reject(signal.reason);
        }, { once: true });
      });
    },
  };
}
