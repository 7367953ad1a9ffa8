// Replies and reports of megabytes travel whole: the text of every kind of character, images
// and files byte for byte, and a report that arrived over stdin as the page sees it. (The
// client library refuses messages over 10 MiB, which bounds the sizes here.)
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { replyText } from '../support/reply_text.mjs';
import { startWatchedServer } from '../support/watched_server.mjs';
import { callZelkBack, getJson, submit, waitUntilWaiting } from '../support/zelk.mjs';

const MIB = 1 << 20;

// Every kind of character JSON escapes or carries: quotes, backslashes, control characters,
// line breaks, CJK, characters outside the basic plane.
function largeText(bytes) {
  const unit = '第一行 "quoted" \\back\\slash\\ \t tab \u0001\u001f ctrl 😀 emoji\r\n第二行 ok\n';
  return unit.repeat(Math.ceil(bytes / Buffer.byteLength(unit)));
}

let server;
before(async () => { server = await startWatchedServer(); });
after(() => server.close());

test('a text reply of 6 MiB reaches the agent exactly as sent', async () => {
  const call = callZelkBack(server.client, { summary: '请审阅。', model_name: 'Large Model' });
  await waitUntilWaiting(server.port);
  const feedback = largeText(6 * MIB);
  await submit(server.port, { feedback });
  const result = await call;
  assert.equal(result.content.length, 1);
  assert.ok(result.content[0].text === replyText(`=== 用户反馈 ===\n${feedback}`), 'the reply text is not whole');
});

test('an image and a file of 3 MiB each come back and are saved byte for byte', async () => {
  const call = callZelkBack(server.client, { summary: '请看附件。', model_name: 'Large Model' });
  await waitUntilWaiting(server.port);
  const image = randomBytes(3 * MIB).toString('base64');
  const file = randomBytes(3 * MIB + 1);
  await submit(server.port, {
    feedback: 'attached',
    images: [{ data: image, mimeType: 'image/png', name: 'big.png' }],
    files: [{ name: 'big.bin', data: file.toString('base64') }],
  });
  const result = await call;
  assert.equal(result.content.length, 2);
  assert.ok(result.content[1].data === image, 'the image data is not whole');
  const stored = /^ {5}文件路径: (.*)$/m.exec(result.content[0].text)[1];
  assert.ok((await readFile(stored)).equals(file), 'the stored file differs from the decoded data');
});

test('a report of 24 MiB over stdin is shown whole and its reply still returns', async () => {
  const summary = largeText(24 * MIB);
  const call = callZelkBack(server.client, { summary, model_name: 'Large Model' });
  await waitUntilWaiting(server.port, 60_000);
  const current = await getJson(server.port, '/api/current-session');
  assert.ok(current.summary === summary, 'the shown report is not whole');
  await submit(server.port, { feedback: '收到' });
  const result = await call;
  assert.match(result.content[0].text, /=== 用户反馈 ===\n收到\n/);
});
