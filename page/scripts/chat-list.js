// The chat view's message list: bubbles, welcome screen, typing indicator, scrolling
// and the recovery of bubbles removed by anything but the page itself.
const ChatList = (() => {
  const COPY_ICON = '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" ' +
    'stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><rect x="9" y="9" width="12" height="12" rx="2"/>' +
    '<path d="M5 15H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v1"/></svg>';
  const CHECK_ICON = '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.5" ' +
    'stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M4 12.5l5 5L20 6.5"/></svg>';
  const SCROLL_BUTTON_THRESHOLD = 200;
  const SCROLL_SETTLE_MS = 50;
  const RESTORE_DELAY_MS = 50;
  const BUBBLE_TOP_MARGIN = 12;
  // One entry per bubble in the list (role, text, timestamp, imageCount): the source
  // for restoring the list after a foreign clearing.
  let backup = [];
  let clearing = false;

  function list() {
    return Dom.byId('chatMessages');
  }

  function parseMessageTime(timestamp) {
    if (!timestamp) return null;
    // A time without zone is local time; the fraction may carry microseconds.
    const local = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?$/.exec(timestamp);
    const date = local
      ? new Date(+local[1], local[2] - 1, +local[3], +local[4], +local[5], +(local[6] || 0),
        Math.floor(Number(`0.${local[7] || 0}`) * 1000))
      : new Date(timestamp);
    return Number.isNaN(date.getTime()) ? null : date;
  }

  function nowTimestamp() {
    return new Date().toISOString();
  }

  function addBubble(role, text, timestamp, imageCount) {
    backup.push({ role, text, timestamp, imageCount });
    const bubble = document.createElement('div');
    bubble.className = `chat-bubble ${role}`;
    const content = document.createElement('div');
    content.className = 'summary-markdown';
    content.innerHTML = Markdown.render(text || '');
    bubble.appendChild(content);
    if (imageCount > 0) {
      const imageLine = document.createElement('div');
      imageLine.className = 'bubble-image-count';
      bubble.appendChild(I18n.label(imageLine, 'image_count_line', { vars: { n: imageCount } }));
    }
    const actions = document.createElement('div');
    actions.className = 'msg-actions-bar';
    const copyButton = document.createElement('button');
    copyButton.type = 'button';
    copyButton.className = 'msg-action-btn';
    I18n.label(copyButton, 'btn_copy', { attrs: 'title aria-label' });
    copyButton.innerHTML = COPY_ICON;
    copyButton.addEventListener('click', () => copyMessageText(text || '', copyButton));
    const time = document.createElement('span');
    time.className = 'action-time';
    time.textContent = I18n.dateTime(timestamp, { seconds: true });
    actions.append(copyButton, time);
    bubble.appendChild(actions);
    list()?.appendChild(bubble);
    return bubble;
  }

  // Every clearing by the page itself empties the backup in the same step, which is
  // how the recovery observer tells it from a foreign one.
  function clear() {
    const messages = list();
    clearing = true;
    if (messages) messages.textContent = '';
    backup = [];
    clearing = false;
  }

  // The newest reload of the list; whenRendered() resolves once it has replaced the list.
  let lastRender = Promise.resolve();

  function render() {
    lastRender = reload();
    return lastRender;
  }

  function whenRendered() {
    return lastRender;
  }

  async function reload() {
    clear();
    let answer;
    try {
      answer = await Dom.fetchJson('/api/current-session');
    } catch (error) {
      console.error('Failed to load the chat list:', error);
      return;
    }
    let messages;
    if (answer.session && Array.isArray(answer.session.messages)) {
      messages = answer.session.messages;
    } else if (answer.summary) {
      // Also in standby: the report that opens a conversation is shown before it has a record.
      messages = [{ role: 'ai', text: answer.summary, timestamp: nowTimestamp(), image_count: 0 }];
    } else if (answer.standby) {
      showWelcome(true);
      return;
    } else {
      messages = [];
    }
    showWelcome(false);
    clear();
    const bubbles = messages.map((message) => addBubble(message.role, message.text, message.timestamp, message.image_count));
    // The latest report is read from its start; anything else from the end of the list.
    const last = bubbles[bubbles.length - 1];
    if (last && last.classList.contains('ai')) scrollToStartOf(last);
    else scrollToBottom();
  }

  function copyWithTextArea(text) {
    const area = document.createElement('textarea');
    area.value = text;
    area.style.position = 'fixed';
    area.style.left = '-9999px';
    document.body.appendChild(area);
    area.select();
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch (error) {
      copied = false;
    }
    area.remove();
    return copied;
  }

  async function copyMessageText(text, button) {
    let copied = false;
    if (navigator.clipboard && navigator.clipboard.writeText) {
      try {
        await navigator.clipboard.writeText(text);
        copied = true;
      } catch (error) {
        copied = false;
      }
    }
    if (!copied) copied = copyWithTextArea(text);
    if (!copied) return;
    button.innerHTML = CHECK_ICON;
    const confirmation = document.createElement('span');
    confirmation.textContent = I18n.t('copied');
    button.appendChild(confirmation);
    button.classList.add('copied');
    setTimeout(() => {
      button.innerHTML = COPY_ICON;
      button.classList.remove('copied');
    }, Markdown.COPY_FEEDBACK_MS);
  }

  function hasUserBubble() {
    return Boolean(list()?.querySelector('.chat-bubble.user'));
  }

  function showWelcome(show) {
    Dom.byId('chatWelcome')?.classList.toggle('visible', show);
    Dom.setShown(list(), !show);
  }

  function showTyping(show) {
    Dom.byId('chatTyping')?.classList.toggle('visible', show);
  }

  // Brings a bubble's first line to the top of the list once it is laid out, so that a
  // long report is read from its start rather than its end.
  function scrollToStartOf(bubble) {
    setTimeout(() => {
      const messages = list();
      if (!messages || !bubble.isConnected) return;
      const offset = bubble.getBoundingClientRect().top - messages.getBoundingClientRect().top;
      messages.scrollTo({ top: messages.scrollTop + offset - BUBBLE_TOP_MARGIN, behavior: 'instant' });
    }, SCROLL_SETTLE_MS);
  }

  function scrollToBottom() {
    setTimeout(() => {
      const messages = list();
      if (messages) messages.scrollTop = messages.scrollHeight;
    }, SCROLL_SETTLE_MS);
  }

  function scrollToTop() {
    list()?.scrollTo({ top: 0, behavior: 'instant' });
  }

  function updateScrollButtons() {
    const messages = list();
    if (!messages) return;
    Dom.setShown(Dom.byId('chatScrollTop'), messages.scrollTop > SCROLL_BUTTON_THRESHOLD, 'flex');
    const below = messages.scrollHeight - messages.scrollTop - messages.clientHeight;
    Dom.setShown(Dom.byId('chatScrollBottom'), below > SCROLL_BUTTON_THRESHOLD, 'flex');
  }

  function restore() {
    const saved = backup.slice();
    clear();
    saved.forEach((m) => addBubble(m.role, m.text, m.timestamp, m.imageCount));
    scrollToBottom();
  }

  function watchForForeignClearing() {
    const messages = list();
    if (!messages) return;
    new MutationObserver(() => {
      if (!clearing && messages.children.length === 0 && backup.length > 0) setTimeout(restore, RESTORE_DELAY_MS);
    }).observe(messages, { childList: true });
  }

  function install() {
    watchForForeignClearing();
    list()?.addEventListener('scroll', updateScrollButtons);
    Dom.on('chatScrollTop', 'click', scrollToTop);
    Dom.on('chatScrollBottom', 'click', scrollToBottom);
  }

  return {
    addBubble, clear, render, whenRendered, hasUserBubble, showWelcome, showTyping, scrollToBottom, scrollToStartOf, scrollToTop,
    nowTimestamp, parseMessageTime, install,
  };
})();
