// Reports are CommonMark with the GitHub extensions people paste (tables, strike-through,
// task lists, autolinks), parsed by the markdown-it library inlined before this script.
// Raw HTML stays text, code is shown and copied exactly as written, and a link is made
// only for a safe scheme. Rendered elements keep the page's md-* classes. Code in a
// language the block names is coloured by the highlight.js library inlined before this,
// loaded at the first such block.
const Markdown = (() => {
  const SAFE_LINK_PROTOCOLS = ['http:', 'https:', 'mailto:'];
  const COPY_FEEDBACK_MS = 1500;
  const LIST_ITEM_CLASS = { bullet_list_open: 'md-li', ordered_list_open: 'md-oli' };
  const BLOCK_CLASS = {
    paragraph_open: 'md-p',
    bullet_list_open: 'md-ul',
    ordered_list_open: 'md-ol',
    blockquote_open: 'md-blockquote',
    hr: 'md-hr',
    table_open: 'md-table',
  };
  const TASK_MARK = /^\[([ xX])\]\s/;

  function linkProtocol(address) {
    try {
      return new URL(address, document.baseURI).protocol;
    } catch (error) {
      return '';
    }
  }

  // The parser hands over the destination with character references already decoded and
  // unsafe characters percent-encoded, so what is judged here is what the browser follows.
  function isSafeLinkAddress(address) {
    return SAFE_LINK_PROTOCOLS.includes(linkProtocol(address));
  }

  function codeLanguage(info) {
    return (info || '').trim().split(/\s+/)[0].replace(/[^\w+#.-]/g, '');
  }

  let highlighter = null;

  // Only the language the block names; a guess is slow and often wrong. The highlighter
  // escapes the text and adds only spans, so the code's text stays exactly as written.
  // It is made at the first block that names a language, not when the page starts.
  function colouredCode(code, lang) {
    if (!lang) return Dom.escapeHtml(code);
    highlighter = highlighter || loadHighlightJs();
    if (!highlighter.getLanguage(lang)) return Dom.escapeHtml(code);
    return highlighter.highlight(code, { language: lang, ignoreIllegals: true }).value;
  }

  // A document made from the page (an export) has no script, so it gets no Copy button.
  function codeBlock(content, lang, env) {
    const escape = Dom.escapeHtml;
    // The line break that ends the last code line belongs to the fence, not to the code.
    const code = content.endsWith('\n') ? content.slice(0, -1) : content;
    const label = lang ? `<span class="code-lang-label" aria-hidden="true">${escape(lang.toUpperCase())}</span>` : '';
    const copy = env?.standalone ? ''
      : `<button type="button" class="code-copy-btn" data-i18n="btn_copy">${escape(I18n.t('btn_copy'))}</button>`;
    return `<pre class="md-code-block">${label}${copy}<code class="lang-${escape(lang || 'text')}">` +
      `${colouredCode(code, lang)}</code></pre>\n`;
  }

  // Adds the page's classes, link behaviour and task-list boxes to the parsed tokens.
  function decorate(state) {
    const lists = [];
    state.tokens.forEach((token, index) => {
      if (BLOCK_CLASS[token.type]) token.attrJoin('class', BLOCK_CLASS[token.type]);
      if (token.type === 'heading_open') token.attrJoin('class', `md-${token.tag}`);
      if (LIST_ITEM_CLASS[token.type]) lists.push(LIST_ITEM_CLASS[token.type]);
      if (token.type === 'bullet_list_close' || token.type === 'ordered_list_close') lists.pop();
      if (token.type === 'list_item_open') {
        token.attrJoin('class', lists[lists.length - 1]);
        markTask(state.tokens, index, state.Token);
      }
      (token.children || []).forEach((child) => {
        if (child.type === 'code_inline') child.attrJoin('class', 'md-inline-code');
        if (child.type === 'link_open') {
          child.attrJoin('class', 'md-link');
          child.attrSet('target', '_blank');
          child.attrSet('rel', 'noopener noreferrer');
        }
      });
    });
  }

  // "[ ] " or "[x] " opening a list item's first paragraph becomes a check box.
  function markTask(tokens, itemIndex, Token) {
    const inline = tokens[itemIndex + 2];
    if (tokens[itemIndex + 1]?.type !== 'paragraph_open' || inline?.type !== 'inline') return;
    const first = inline.children[0];
    const match = first && first.type === 'text' ? TASK_MARK.exec(first.content) : null;
    if (!match) return;
    first.content = first.content.slice(match[0].length);
    const box = new Token('task_box', '', 0);
    box.meta = { checked: match[1] !== ' ' };
    inline.children.unshift(box);
    tokens[itemIndex].attrJoin('class', 'md-task');
  }

  function taskBox(tokens, index) {
    const { checked } = tokens[index].meta;
    const label = Dom.escapeHtml(I18n.t(checked ? 'task_done' : 'task_open'));
    return `<input type="checkbox" class="md-task-box" disabled${checked ? ' checked' : ''} aria-label="${label}"> `;
  }

  // GitHub's autolinks: addresses starting with http://, https:// or www., less trailing
  // punctuation and an unbalanced closing bracket. It stands in for the library's general
  // link finder, whose large patterns cost a visible delay before the first report shows.
  const AUTOLINK = /(?<![\w/.@-])(?:https?:\/\/|www\.)[\w-]+(?:\.[\w-]+)*(?::\d+)?(?:[/?#][^\s<]*)?/gi;
  const TRAILING = '?!.,:;*_~\'"';

  function trimAutolink(found) {
    let end = found.length;
    for (;;) {
      const last = found[end - 1];
      const kept = found.slice(0, end);
      if (TRAILING.includes(last)) end -= 1;
      else if (last === ')' && kept.split(')').length > kept.split('(').length) end -= 1;
      else return kept;
    }
  }

  function findAutolinks(text) {
    return [...text.matchAll(AUTOLINK)].map((found) => {
      const raw = trimAutolink(found[0]);
      const bare = /^www\./i.test(raw);
      return { index: found.index, lastIndex: found.index + raw.length, raw, text: raw,
        url: bare ? `http://${raw}` : raw, schema: bare ? '' : raw.slice(0, raw.indexOf(':') + 1) };
    }).filter((link) => link.raw.replace(/^(https?:\/\/|www\.)/i, '').length > 0);
  }

  const autolinks = {
    test: (text) => findAutolinks(text).length > 0,
    match: (text) => findAutolinks(text),
    matchAtStart: (text) => {
      const first = findAutolinks(text)[0];
      return first && first.index === 0 ? first : null;
    },
  };

  function createParser() {
    const parser = window.markdownit({ html: false, linkify: true, breaks: true });
    // Pictures would load from anywhere the report names; the page loads nothing outside.
    parser.disable('image');
    parser.linkify = autolinks;
    parser.validateLink = isSafeLinkAddress;
    parser.core.ruler.push('zelk_decorate', decorate);
    const rules = parser.renderer.rules;
    rules.fence = (tokens, index, options, env) => codeBlock(tokens[index].content, codeLanguage(tokens[index].info), env);
    rules.code_block = (tokens, index, options, env) => codeBlock(tokens[index].content, '', env);
    rules.task_box = taskBox;
    const defaultRender = (tokens, index, options, env, self) => self.renderToken(tokens, index, options);
    // Wide tables scroll inside their own box instead of widening the page.
    const tableOpen = rules.table_open || defaultRender;
    const tableClose = rules.table_close || defaultRender;
    rules.table_open = (...args) => `<div class="md-table-wrap">${tableOpen(...args)}`;
    rules.table_close = (...args) => `${tableClose(...args)}</div>`;
    return parser;
  }

  let parser = null;

  // `standalone`: for a document that lives without the page and its scripts.
  function render(text, { standalone = false } = {}) {
    if (!text) return '';
    parser = parser || createParser();
    return `<div class="md-content">${parser.render(String(text), { standalone }).trim()}</div>`;
  }

  function showCopyFeedback(button, key) {
    button.textContent = I18n.t(key);
    clearTimeout(button.copyTimer);
    button.copyTimer = setTimeout(() => { button.textContent = I18n.t('btn_copy'); }, COPY_FEEDBACK_MS);
  }

  async function copyCodeBlock(button) {
    const code = button.closest('pre')?.querySelector('code');
    if (!code) {
      showCopyFeedback(button, 'copy_empty');
      return;
    }
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
      showCopyFeedback(button, 'copy_unavailable');
      return;
    }
    try {
      // The text as written: textContent does not depend on layout or line wrapping.
      await navigator.clipboard.writeText(code.textContent);
      showCopyFeedback(button, 'copy_done');
    } catch (error) {
      showCopyFeedback(button, 'copy_failed');
    }
  }

  function install() {
    document.addEventListener('click', (event) => {
      const button = event.target.closest?.('.code-copy-btn');
      if (button) copyCodeBlock(button);
    });
  }

  return { render, install, COPY_FEEDBACK_MS };
})();
