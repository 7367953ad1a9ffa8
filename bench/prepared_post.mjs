// A POST whose connection is opened and whose bytes are built in advance, so that the
// moment it is sent is one socket write, free of any HTTP client's own overhead.
import { once } from 'node:events';
import net from 'node:net';

export async function preparePost(port, route, body) {
  const payload = Buffer.from(JSON.stringify(body));
  const head = `POST ${route} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`
    + `Content-Type: application/json\r\nContent-Length: ${payload.length}\r\nConnection: close\r\n\r\n`;
  const request = Buffer.concat([Buffer.from(head), payload]);
  const socket = net.connect(port, '127.0.0.1');
  socket.setNoDelay(true);
  await once(socket, 'connect');
  const chunks = [];
  socket.on('data', (chunk) => chunks.push(chunk));
  const closed = once(socket, 'close');
  return {
    // Writes the request; resolves with the reply's status line once the server closes.
    send() {
      socket.write(request);
      return closed.then(() => Buffer.concat(chunks).toString('utf8').split('\r\n', 1)[0]);
    },
  };
}
