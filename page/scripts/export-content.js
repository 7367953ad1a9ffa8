// The content of an exported conversation, built in the page: a standalone HTML document
// (also the source of the PDF) or plain text. The document's own words are fixed, like
// its language attribute; dates follow the browser's locale. In the HTML each message is
// rendered as the page renders it, code colours included; the document runs no script.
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
    '.msg .content{overflow-wrap:anywhere;}',
    'pre{background:#f8f8f8;padding:10px;border-radius:6px;overflow-x:auto;font-size:13px;}',
    'code{background:#f0f0f0;padding:2px 4px;border-radius:3px;font-size:13px;}',
    // The rendered markdown: the page's elements on the export's white paper.
    'code,pre{font-family:ui-monospace,"SFMono-Regular","Cascadia Code",Consolas,"DejaVu Sans Mono","Liberation Mono",monospace;}',
    'pre code{display:block;background:none;padding:0;white-space:pre;}',
    '.code-lang-label{float:right;margin-left:12px;color:#666;font-family:sans-serif;font-size:10px;font-weight:700;}',
    '.md-content>:first-child{margin-top:0;}',
    '.md-content>:last-child{margin-bottom:0;}',
    '.md-p{margin:0 0 0.6em;}',
    '.md-h1,.md-h2,.md-h3,.md-h4,.md-h5,.md-h6{margin:0.8em 0 0.3em;padding:0;border:none;line-height:1.35;color:#1a1a2e;}',
    '.md-h1{font-size:1.4em;}',
    '.md-h2{font-size:1.25em;}',
    '.md-h3,.md-h4,.md-h5,.md-h6{font-size:1.05em;}',
    '.md-ul,.md-ol{margin:0.3em 0 0.6em;padding-left:1.6em;}',
    '.md-task{list-style:none;}',
    '.md-task-box{margin:0 0.4em 0 -1.3em;}',
    '.md-table-wrap{max-width:100%;overflow-x:auto;margin:0.5em 0 0.8em;}',
    '.md-table{border-collapse:collapse;font-size:0.95em;}',
    '.md-table th,.md-table td{padding:4px 10px;border:1px solid #c8c8d0;text-align:left;vertical-align:top;}',
    '.md-table th{background:#e8ecf8;}',
    '.md-blockquote{margin:0.4em 0 0.6em;padding:0 0 0 12px;border-left:3px solid #2196F3;color:#555;}',
    '.md-hr{border:none;border-top:1px solid #ccc;}',
    '.md-link{color:#1a56c4;}',
    '.md-content :is(s,del){opacity:0.7;}',
    // On paper a message flows across pages; code wraps instead of being cut at the edge.
    '@media print{body{max-width:none;padding:10px;}.msg .role,.md-h1,.md-h2,.md-h3,.md-h4,.md-h5,.md-h6{break-after:avoid;}' +
      '.md-table tr{break-inside:avoid;}pre code{white-space:pre-wrap;}}',
  ];
  // Nothing in the document may load or run: its messages are text the agent or user wrote.
  const CONTENT_POLICY = "default-src 'none'; style-src 'unsafe-inline'";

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

  // The code colours are the page's own rules (styles/code-colours.css) with its light
  // palette, the one made for a light background like the export's.
  function codeColourRules() {
    const rules = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules]);
    const palette = rules.find((rule) => rule.selectorText === 'body.light-theme' && rule.style.getPropertyValue('--code-keyword'));
    const tokens = rules.filter((rule) => rule.selectorText?.split(',').every((selector) => selector.trim().startsWith('.hljs-')));
    return [...(palette ? [`:root { ${palette.style.cssText} }`] : []), ...tokens.map((rule) => rule.cssText)];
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
      `<meta http-equiv="Content-Security-Policy" content="${CONTENT_POLICY}">`,
      `<title>${esc(title)}</title>`,
      '<style>',
      ...STYLE_RULES,
      ...codeColourRules(),
      '</style>',
      '</head>',
      '<body>',
      `<h1>${esc(title)}</h1>`,
      `<div class="meta">${meta}</div>`,
    ];
    messages.forEach((message) => {
      lines.push(`<div class="msg ${roleClass(message.role)}">`);
      lines.push(`<div class="role">${message.role === 'user' ? '👤 用户' : '🤖 AI'}</div>`);
      lines.push(`<div class="content">${Markdown.render(message.text ?? '', { standalone: true })}</div>`);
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

  return { generateExportHTML, generateExportTXT };
})();
