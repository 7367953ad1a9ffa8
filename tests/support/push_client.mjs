// A WebSocket client of the push channel that keeps every message it receives, so a test
// can wait for one kind and later check what else arrived.
import WebSocket from 'ws';
import { getJson, waitFor } from './zelk.mjs';

export class PushClient {
  static async connect(webPort) {
    const { ws_port: wsPort } = await getJson(webPort, '/api/ws-port');
    const socket = new WebSocket(`ws://127.0.0.1:${wsPort}`);
    const client = new PushClient(socket);
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    await client.next('init');
    return client;
  }

  constructor(socket) {
    this.socket = socket;
    this.received = [];   // every message, in arrival order
    this.taken = 0;       // how many of them `next` has passed over
    socket.on('message', (data) => this.received.push(JSON.parse(data.toString())));
  }

  // The next message of `type` after those already taken.
  async next(type, timeout = 10_000) {
    return waitFor(() => {
      const index = this.received.findIndex((message, i) => i >= this.taken && message.type === type);
      if (index < 0) return undefined;
      this.taken = index + 1;
      return this.received[index];
    }, { timeout, what: `a ${type} push message` });
  }

  // Messages that arrived from position `from` on.
  since(from) {
    return this.received.slice(from);
  }

  close() {
    this.socket.terminate();
  }
}
