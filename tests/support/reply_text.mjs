// The fixed closing instruction of every zelk_back result, and the joining of its parts.
export const CLOSING_INSTRUCTION = [
  '',
  '提示：请处理上述用户请求，然后通过当前使用的交互工具将结果展示给用户。',
  '要求：',
  '1. summary 应包含完整的工作结果（完整文章、完整解答等），而非简短摘要。',
  '2. 直接回答，不要在回复开头重复或列出用户的问题。',
  '3. 每次只调用一次交互工具（严禁在同一回复中多次调用）。',
  '4. timeout 固定传 172800。',
  '5. model_name 必须传入你的模型名称（如 Claude Sonnet 4、GPT-4o 等），不要在 summary 中写模型名称。',
  '6. 调用交互工具后不要再做其他操作，等待用户下一条消息。',
].join('\n');

// The whole text: the given parts, then the closing instruction, one line feed between.
export const replyText = (...parts) => [...parts, CLOSING_INSTRUCTION].join('\n');
