// A small markdown renderer. The text is escaped first, so the only markup in the
// result is the markup added here; link addresses are kept only for safe schemes.
const Markdown = (() => {
  const SAFE_LINK_PROTOCOLS = ['http:', 'https:', 'mailto:'];
  const COPY_FEEDBACK_MS = 1500;

  function render(text) {
    if (!text) return '';
    let html = String(text).replace(/\r\n?/g, '\n');
    html = html.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    html = html.replace(/```(\w*)\n([\s\S]*?)```/g, (match, lang, code) => {
      const label = lang ? `<span class="code-lang-label">${lang.toUpperCase()}</span>` : '';
      return `<pre class="md-code-block">${label}<span class="code-copy-btn">Copy</span>` +
        `<code class="lang-${lang || 'text'}">${code.trim()}</code></pre>`;
    });
    html = html.replace(/`([^`\n]+)`/g, '<code class="md-inline-code">$1</code>');
    html = html.replace(/^### (.*)$/gm, '<h3 class="md-h3">$1</h3>');
    html = html.replace(/^## (.*)$/gm, '<h2 class="md-h2">$1</h2>');
    html = html.replace(/^# (.*)$/gm, '<h1 class="md-h1">$1</h1>');
    html = html.replace(/\*\*([^*]+)\*\*/g, '<strong>$1</strong>');
    html = html.replace(/__([^_]+)__/g, '<strong>$1</strong>');
    html = html.replace(/\*([^*]+)\*/g, '<em>$1</em>');
    html = html.replace(/_([^_]+)_/g, '<em>$1</em>');
    html = html.replace(/~~([^~]+)~~/g, '<del>$1</del>');
    html = html.replace(/^[-*] (.*)$/gm, '<li class="md-li">$1</li>');
    html = html.replace(/(?:<li class="md-li">[^\n]*<\/li>\n?)+/g, '<ul class="md-ul">$&</ul>');
    html = html.replace(/^\d+\. (.*)$/gm, '<li class="md-oli">$1</li>');
    html = html.replace(/(?:<li class="md-oli">[^\n]*<\/li>\n?)+/g, '<ol class="md-ol">$&</ol>');
    html = html.replace(/\[([^\]]+)\]\(([^)]+)\)/g, renderMarkdownLink);
    html = html.replace(/^[-*]{3,}$/gm, '<hr class="md-hr">');
    html = html.replace(/^&gt; (.*)$/gm, '<blockquote class="md-blockquote">$1</blockquote>');
    html = html.replace(/<\/li>\n<li/g, '</li><li');
    html = html.replace(/(<\/(?:h1|h2|h3|ul|ol|pre|blockquote)>)\n/g, '$1');
    html = html.replace(/\n(<(?:h1|h2|h3|ul|ol|pre|blockquote|hr)\b)/g, '$1');
    html = html.replace(/\n\n/g, '</p><p class="md-p">');
    html = html.replace(/\n/g, '<br>');
    return `<div class="md-content"><p class="md-p">${html}</p></div>`;
  }

  function renderMarkdownLink(match, label, address) {
    const attribute = address.replace(/"/g, '&quot;');
    if (!isSafeLinkAddress(attribute)) return match;
    return `<a class="md-link" href="${attribute}" target="_blank" rel="noopener noreferrer">${label}</a>`;
  }

  function decodeCharacterReferences(text) {
    const holder = document.createElement('textarea');
    holder.innerHTML = text;
    return holder.value;
  }

  function linkProtocol(address) {
    try {
      return new URL(address, document.baseURI).protocol;
    } catch (error) {
      return '';
    }
  }

  // Judges the address as the browser will read it from the attribute (character references
  // decoded, then parsed, which drops tabs, line breaks and edge spaces), and once more with
  // references the author typed decoded too, so that an encoded scheme cannot pass as a path.
  function isSafeLinkAddress(attribute) {
    const asRead = decodeCharacterReferences(attribute);
    const asMeant = decodeCharacterReferences(asRead);
    return [asRead, asMeant].every((address) => SAFE_LINK_PROTOCOLS.includes(linkProtocol(address)));
  }

  function showCopyButtonFeedback(button, text) {
    button.textContent = text;
    setTimeout(() => { button.textContent = 'Copy'; }, COPY_FEEDBACK_MS);
  }

  async function copyCodeBlock(button) {
    const code = button.closest('pre')?.querySelector('code');
    if (!code) {
      showCopyButtonFeedback(button, 'Empty');
      return;
    }
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
      showCopyButtonFeedback(button, 'N/A');
      return;
    }
    try {
      await navigator.clipboard.writeText(code.innerText);
      showCopyButtonFeedback(button, '\u2713 Copied');
    } catch (error) {
      showCopyButtonFeedback(button, 'Failed');
    }
  }

  function handleCodeCopyClick(event) {
    const button = event.target.closest?.('.code-copy-btn');
    if (button) copyCodeBlock(button);
  }

  function install() {
    document.addEventListener('click', handleCodeCopyClick);
  }

  return { render, install, COPY_FEEDBACK_MS };
})();
