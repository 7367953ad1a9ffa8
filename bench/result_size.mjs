// The size of zelk_back's result over a long conversation: rounds of reports of about
// 7.5 KB, each answered; for each round, the characters of the result's text less the
// reply, which must stay within 20,000 however long the conversation grows.
//   ZELK_BIN=<built binary> node bench/result_size.mjs [--rounds N]
import { callZelkBack, startClient, submit, waitUntilWaiting } from '../tests/support/zelk.mjs';
import { numericOption } from './statistics.mjs';

const ROUNDS = numericOption('rounds', 14);
const BUDGET = 20_000;

function report(index) {
  let text = `第 ${index} 轮报告：`;
  while (Buffer.byteLength(text) < 7_500) text += `修改了 src/ring_buffer.hpp 第 ${text.length} 行，补充了测试。`;
  return text;
}

const characters = (text) => [...text].length;

const session = await startClient();
try {
  const port = await session.webPort();
  let worst = 0;
  console.log('round | result text less the reply (characters)');
  for (let index = 1; index <= ROUNDS; index += 1) {
    const reply = `第 ${index} 轮回复：继续`;
    const call = callZelkBack(session.client, { summary: report(index), model_name: 'bench-model' });
    await waitUntilWaiting(port);
    await submit(port, { feedback: reply });
    const text = (await call).content[0].text;
    if (!text.includes(`=== 用户反馈 ===\n${reply}\n`)) throw new Error(`round ${index}: the reply is not whole`);
    const size = characters(text) - characters(reply);
    worst = Math.max(worst, size);
    console.log(`${String(index).padStart(5)} | ${size}`);
  }
  console.log(`largest: ${worst} (budget ${BUDGET}): ${worst <= BUDGET ? 'within' : 'OVER'}`);
} finally {
  await session.close();
}
