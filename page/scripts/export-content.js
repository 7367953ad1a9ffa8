// The content of an exported conversation, built in the page: a standalone HTML document
// (also the source of the PDF) or plain text. The document's own words are fixed, like
// its language attribute; dates follow the browser's locale.
const ExportContent = (() => {
  const STYLE_RULES = [
    'body{font-family:-apple-system,BlinkMacSystemFont,"Segoe UI",Roboto,sans-serif;max-width:800px;margin:0 auto;padding:20px;background:#fff;color:#333;line-height:1.6;}',
    'h1{font-size:20px;border-bottom:2px solid #2196F3;padding-bottom:8px;color:#1a1a2e;}',
    '.meta{font-size:12px;color:#888;margin-bottom:20px;}',
    '.msg{margin-bottom:16px;padding:12px 16px;border-radius:10px;position:relative;}',
    '.msg.ai{background:#f0f4ff;border-left:3px solid #2196F3;}',
    '.msg.user{background:#f5f5f5;border-left:3px solid #4CAF50;text-align:left;}',
    '.msg .role{font-size:12px;font-weight:600;margin-bottom:4px;color:#666;}',
    '.msg .time{font-size:11px;color:#aaa;margin-top:6px;}',
    '.msg .content{white-space:pre-wrap;word-wrap:break-word;}',
    'pre{background:#f8f8f8;padding:10px;border-radius:6px;overflow-x:auto;font-size:13px;}',
    'code{background:#f0f0f0;padding:2px 4px;border-radius:3px;font-size:13px;}',
    '@media print{body{max-width:none;padding:10px;}.msg{break-inside:avoid;}}',
  ];
  const DEFAULT_TITLE = '对话导出';

  // custom_title, else auto_title, else the fixed title; never message or summary text.
  function titleOf(session) {
    return session.custom_title || session.auto_title || DEFAULT_TITLE;
  }

  // A stored time (local, without zone) in the browser's locale format; text that is no
  // time is given as it is.
  function localTime(timestamp) {
    const date = ChatList.parseMessageTime(timestamp);
    return date ? date.toLocaleString() : String(timestamp);
  }

  function nowText() {
    return new Date().toLocaleString();
  }

  // The role also lands inside an attribute, where a quote would end it.
  function roleClass(role) {
    return Dom.escapeHtml(role ?? '').replace(/"/g, '&quot;');
  }

  function generateExportHTML(title, messages, session) {
    const esc = Dom.escapeHtml;
    let meta = `导出时间: ${nowText()}`;
    if (session.timestamp) meta += ` | 会话开始: ${esc(localTime(session.timestamp))}`;
    const lines = [
      '<!DOCTYPE html>',
      '<html lang="zh-CN">',
      '<head>',
      '<meta charset="UTF-8">',
      '<meta name="viewport" content="width=device-width,initial-scale=1">',
      `<title>${esc(title)}</title>`,
      '<style>',
      ...STYLE_RULES,
      '</style>',
      '</head>',
      '<body>',
      `<h1>${esc(title)}</h1>`,
      `<div class="meta">${meta}</div>`,
    ];
    messages.forEach((message) => {
      lines.push(`<div class="msg ${roleClass(message.role)}">`);
      lines.push(`<div class="role">${message.role === 'user' ? '👤 用户' : '🤖 AI'}</div>`);
      lines.push(`<div class="content">${esc(message.text ?? '')}</div>`);
      if (message.timestamp) lines.push(`<div class="time">${esc(localTime(message.timestamp))}</div>`);
      lines.push('</div>');
    });
    lines.push('</body>');
    return `${lines.join('\n')}\n</html>`;
  }

  function generateExportTXT(title, messages, session) {
    const lines = ['='.repeat(60), title, `导出时间: ${nowText()}`];
    if (session.timestamp) lines.push(`会话开始: ${localTime(session.timestamp)}`);
    lines.push('='.repeat(60), '');
    messages.forEach((message) => {
      let head = message.role === 'user' ? '[用户]' : '[AI]';
      if (message.timestamp) head += `  ${localTime(message.timestamp)}`;
      lines.push('-'.repeat(40), head, '', message.text ?? '', '');
    });
    lines.push('-'.repeat(40), '--- 导出结束 ---');
    return lines.join('\n');
  }

  return { titleOf, generateExportHTML, generateExportTXT };
})();
