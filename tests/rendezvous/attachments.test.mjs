// Images and files of a reply: the summaries in the tool result with their size texts,
// the image items, the saved copies, and the image note in later history.
import assert from 'node:assert/strict';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { replyText } from '../support/reply_text.mjs';
import { startWatchedServer } from '../support/watched_server.mjs';
import { callZelkBack, storageDir, submit, waitUntilWaiting } from '../support/zelk.mjs';

const base64Of = (size, seed) => Buffer.alloc(size, seed).toString('base64');

// 3072 bytes encode to 4096 characters: ~3.0 KB.
const SCREEN = { data: base64Of(3072, 7), mimeType: 'image/png', name: 'screen.png' };
// 75 bytes, 100 characters, and no name: "image", ~0.1 KB.
const UNNAMED = { data: base64Of(75, 9), mimeType: 'image/jpeg' };

const FILES = [
  { name: 'a.bin', bytes: 1048575, mimeType: 'application/octet-stream', sizeText: '1024.0 KB', savedAs: 'a.bin' },
  { name: 'logs/run\\1.log', bytes: 1048576, mimeType: 'text/plain', sizeText: '1.0 MB', savedAs: 'logs_run_1.log' },
  { name: 'notes.txt', bytes: 5, sizeText: '0.0 KB', savedAs: 'notes.txt' },
];

let server;
before(async () => { server = await startWatchedServer(); });
after(() => server.close());

test('a reply with images and files lists them, returns the images and saves the files', async () => {
  const call = callZelkBack(server.client, { summary: '界面调整完成，请检查截图。', model_name: 'Attach Model' });
  await waitUntilWaiting(server.port);
  const fileEntries = FILES.map(({ name, bytes, mimeType }, index) => {
    const entry = { name, data: base64Of(bytes, 65 + index), size: 1 };
    if (mimeType) entry.mimeType = mimeType;
    return entry;
  });
  await submit(server.port, {
    feedback: '请看附件',
    images: [
      SCREEN,
      { data: base64Of(3, 1), name: 'no-type.png' },     // no mimeType: dropped
      { mimeType: 'image/gif', name: 'no-data.gif' },    // no data: dropped
      UNNAMED,
    ],
    files: [
      fileEntries[0],
      { name: 'broken.bin', data: 'QUJDRA=' },             // wrong padding: logged, left out and named
      fileEntries[1],
      { name: '', data: 'aGk=' },                          // no name: dropped
      fileEntries[2],
    ],
    history_context: '',
  });
  const result = await call;

  const paths = [...result.content[0].text.matchAll(/^ {5}文件路径: (.*)$/gm)].map((match) => match[1]);
  assert.equal(paths.length, FILES.length);
  const uploads = path.join(storageDir(server.home), 'uploads');
  for (const [index, file] of FILES.entries()) {
    assert.equal(path.dirname(paths[index]), uploads);
    assert.match(path.basename(paths[index]), new RegExp(`^\\d{13}(-\\d+)?_${file.savedAs.replace('.', '\\.')}$`));
    assert.equal((await stat(paths[index])).size, file.bytes);
    assert.deepEqual(await readFile(paths[index]), Buffer.alloc(file.bytes, 65 + index));
  }

  assert.equal(result.content[0].text, replyText(
    '=== 用户反馈 ===\n请看附件',
    '\n=== 图片附件概要 ===\n共 2 张图片：',
    '  1. screen.png (image/png, ~3.0 KB)',
    '  2. image (image/jpeg, ~0.1 KB)',
    '\n=== 文件附件 ===\n共 3 个文件：',
    ...FILES.flatMap((file, index) => [
      `  ${index + 1}. ${file.name} (${file.mimeType ?? 'application/octet-stream'}, ${file.sizeText})`,
      `     文件路径: ${paths[index]}`,
    ]),
    '提示: 你可以使用 read_file 工具读取这些文件的内容。',
    '\n=== 未能保存的附件 ===\n用户发送了以下 1 个文件，但它们未能保存，你无法读取：',
    '  1. broken.bin: Incorrect padding',
  ));
  assert.deepEqual(result.content.slice(1), [
    { type: 'image', data: SCREEN.data, mimeType: SCREEN.mimeType },
    { type: 'image', data: UNNAMED.data, mimeType: UNNAMED.mimeType },
  ]);
  assert.match(server.stderr(), /\[upload\] Failed to save file broken\.bin: /);
});

test('the next round notes the images of the earlier reply in its history', async () => {
  const call = callZelkBack(server.client, { summary: '已按截图修改。', model_name: 'Attach Model' });
  await waitUntilWaiting(server.port);
  await submit(server.port, { feedback: '可以了' });
  assert.equal((await call).content[0].text, replyText(
    '=== 对话历史上下文 ===',
    '[🤖 AI]: 界面调整完成，请检查截图。',
    '[👤 用户]: 请看附件 [附带 2 张图片]',
    '[🤖 AI]: 已按截图修改。',
    '=== 对话历史结束 ===\n',
    '=== 用户反馈 ===\n可以了',
  ));
});
