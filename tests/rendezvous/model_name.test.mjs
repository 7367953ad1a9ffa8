// Taking the model name out of the report when the agent gives none, and what a change of
// model does to the conversation. The cases run in order against one server: a report
// whose candidate is refused keeps the model of the case before it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startWatchedServer } from '../support/watched_server.mjs';
import { callZelkBack, getJson, submit, waitUntilWaiting } from '../support/zelk.mjs';

const cases = [
  {
    name: 'a label line with a full-width colon is taken out and the blank lines closed up',
    summary: '修复了登录页的样式问题。\n模型名称：GPT-4o\n\n\n\n下一步：补充单元测试。',
    report: '修复了登录页的样式问题。\n\n下一步：补充单元测试。',
    model: 'GPT-4o',
  },
  {
    name: 'a two-character candidate is refused and the next pattern tried',
    summary: '使用模型：AI\nModel: Claude 3 Opus\n结果如上。',
    report: '使用模型：AI\n\n结果如上。',
    model: 'Claude 3 Opus',
  },
  {
    name: 'the label in capitals is found and a trailing full stop dropped',
    summary: 'MODEL: gpt-5 mini。\n完成重构。',
    report: '完成重构。',
    model: 'gpt-5 mini',
  },
  {
    name: 'a candidate of 50 characters is refused: the report stays whole',
    summary: `当前模型：${'m'.repeat(50)}\n其余内容。`,
    report: `当前模型：${'m'.repeat(50)}\n其余内容。`,
    model: 'gpt-5 mini',
  },
  {
    name: 'a candidate of 49 characters is taken',
    summary: `当前模型：${'n'.repeat(49)}\n其余内容。`,
    report: '其余内容。',
    model: 'n'.repeat(49),
  },
  {
    name: 'the same label line twice is deleted at both places',
    summary: '当前模型：o3-pro\n第一段。\n当前模型：o3-pro\n第二段。',
    report: '第一段。\n\n第二段。',
    model: 'o3-pro',
  },
  {
    name: 'an ASCII colon, surrounding spaces and trailing dots and commas',
    summary: '使用模型:   DeepSeek-V3.,  \n说明文字。',
    report: '说明文字。',
    model: 'DeepSeek-V3',
  },
  {
    name: 'white space after the colon may hold a line feed',
    summary: '模型名称：\nQwen-Max\n正文。',
    report: '正文。',
    model: 'Qwen-Max',
  },
  {
    name: 'a given model name leaves the report untouched',
    summary: '模型名称：GPT-4o\n正文。',
    modelName: 'Gemini 2.5 Pro',
    report: '模型名称：GPT-4o\n正文。',
    model: 'Gemini 2.5 Pro',
  },
  {
    name: 'the same model again continues the conversation',
    summary: '继续完善。',
    modelName: 'Gemini 2.5 Pro',
    report: '继续完善。',
    model: 'Gemini 2.5 Pro',
  },
];

let server;
before(async () => { server = await startWatchedServer(); });
after(() => server.close());

let previousModel = '';
for (const { name, summary, modelName, report, model } of cases) {
  test(name, async () => {
    const args = { summary };
    if (modelName !== undefined) args.model_name = modelName;
    const call = callZelkBack(server.client, args);

    const announced = await server.push.next('new_session');
    assert.equal(announced.summary, report);
    assert.equal(announced.model_name, model);
    // The first call, and any call whose model differs from the one before, waits in standby.
    const standby = previousModel === '' || previousModel !== model;
    assert.equal(announced.standby, standby);
    if (standby) assert.equal(announced.session_id, null);
    else assert.match(announced.session_id, /^[0-9a-f]{8}$/);

    await waitUntilWaiting(server.port);
    assert.equal((await getJson(server.port, '/api/current-session')).summary, report);
    await submit(server.port, { feedback: '好的' });
    await call;
    const { session } = await getJson(server.port, '/api/current-session');
    const stored = session.messages.at(-2);
    assert.deepEqual([stored.role, stored.text], ['ai', report], 'the stored report is the cleaned one');
    previousModel = model;
  });
}
