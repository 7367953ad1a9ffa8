// Sending a reply, from either composer, and stopping the waiting task.
const Composer = (() => {
  const SEND_LABEL = '➤';
  const STOP_LABEL = '⏹';
  const BUSY_LABEL = '...';
  const EMPTY_SEND_FLASH_MS = 1500;
  const CONFIRMATION_MS = 3000;
  const TUCK_AWAY_DELAY_MS = 500;
  const CHAT_INPUT_MAX_HEIGHT = 150;
  let confirmationTimer = null;

  function isSubmitShortcut(event) {
    return event.key === 'Enter' && (event.ctrlKey || event.metaKey);
  }

  function autoResizeChatInput(element) {
    element.style.height = 'auto';
    element.style.height = `${Math.min(element.scrollHeight, CHAT_INPUT_MAX_HEIGHT)}px`;
  }

  function setSendButton(enabled, label) {
    const button = Dom.byId('submitBtn');
    if (!button) return;
    button.disabled = !enabled;
    button.textContent = label;
  }

  // The composer as a fresh page shows it: empty input, send enabled, no attachments.
  function reset() {
    const feedback = Dom.byId('feedback');
    if (feedback) feedback.value = '';
    setSendButton(true, SEND_LABEL);
    Attachments.clear();
  }

  function showConfirmation(queued) {
    const line = Dom.byId('success-msg');
    if (!line) return;
    line.textContent = '';
    if (queued) {
      line.style.color = 'var(--yellow)';
      const detail = document.createElement('span');
      detail.className = 'success-msg-detail';
      detail.textContent = I18n.t('msg_queued_detail');
      line.append(I18n.t('msg_queued'), document.createElement('br'), detail);
    } else {
      line.style.color = 'var(--green)';
      line.textContent = I18n.t('msg_sent');
    }
    line.style.display = 'block';
    clearTimeout(confirmationTimer);
    confirmationTimer = setTimeout(() => { line.style.display = 'none'; }, CONFIRMATION_MS);
  }

  function flashEmptyInput(input) {
    input.style.borderColor = '#ff4444';
    setTimeout(() => { input.style.borderColor = ''; }, EMPTY_SEND_FLASH_MS);
  }

  async function submit() {
    const input = Dom.byId('feedback');
    if (!input) return;
    const text = input.value.trim();
    const { images, files } = Attachments.held;
    if (!text && Attachments.isEmpty()) {
      flashEmptyInput(input);
      return;
    }
    setSendButton(false, BUSY_LABEL);
    const body = {
      feedback: text,
      images: images.map(({ data, mimeType, name }) => ({ data, mimeType, name })),
      files: files.map(({ data, mimeType, name, size }) => ({ data, mimeType, name, size })),
      history_context: '',
    };
    let answer;
    try {
      answer = await Dom.postJson('/submit', body);
    } catch (error) {
      console.error('Reply not sent:', error);
      setSendButton(true, SEND_LABEL);
      alert(I18n.t('msg_send_fail'));
      return;
    }
    const queued = answer.pending === true;
    if (queued) {
      State.chatMessageJustSent = false;
      if (State.currentChatStyle === 'chat') {
        ChatList.showTyping(false);
        ChatList.addBubble('ai', '⚠️ AI 当前未连接，消息已暂存。\nAI 下次连接时将自动收到您的消息。', null, 0);
        ChatList.scrollToBottom();
      }
    }
    showConfirmation(queued);
    if (Dom.byId('autoCloseToggle')?.checked && !queued && State.currentChatStyle !== 'chat') {
      setTimeout(() => DesktopBridge.tuckAway().catch((error) => console.error('Window not hidden:', error)),
        TUCK_AWAY_DELAY_MS);
    }
    input.value = '';
    Attachments.clear();
    setSendButton(true, SEND_LABEL);
    Sidebar.load();
  }

  function chatDisplayText(text) {
    const { images, files } = Attachments.held;
    let display = text;
    if (files.length > 0) {
      const fileList = files.map((file) => `${Attachments.getFileIcon(file.name)} ${file.name}`).join(', ');
      display = display ? `${display}\n${fileList}` : fileList;
    }
    if (!display && images.length > 0) display = '[图片]';
    return display;
  }

  // The chat input shows the user's bubble and hands the text to the classic send path.
  function submitChat() {
    const input = Dom.byId('chatFeedback');
    if (!input) return;
    const text = input.value.trim();
    if (!text && Attachments.isEmpty()) return;
    State.chatMessageJustSent = true;
    ChatList.showWelcome(false);
    ChatList.addBubble('user', chatDisplayText(text), ChatList.nowTimestamp(), Attachments.held.images.length);
    ChatList.scrollToBottom();
    const classicInput = Dom.byId('feedback');
    if (classicInput) classicInput.value = text;
    submit();
    input.value = '';
    autoResizeChatInput(input);
    ChatList.showTyping(true);
  }

  function setStopButtons(enabled, label) {
    ['chatStopBtn', 'classicStopBtn'].forEach((id) => {
      const button = Dom.byId(id);
      if (!button) return;
      button.disabled = !enabled;
      button.textContent = label;
    });
  }

  async function stop() {
    setStopButtons(false, BUSY_LABEL);
    try {
      const response = await fetch('/api/stop', { method: 'POST' });
      if (response.ok) {
        ChatList.showTyping(false);
        ChatList.addBubble('ai', '[已停止] 用户中止了当前任务', ChatList.nowTimestamp(), 0);
        ChatList.scrollToBottom();
      } else {
        console.error(`Stop refused: HTTP ${response.status}`);
      }
    } catch (error) {
      console.error('Stop failed:', error);
    }
    setStopButtons(true, STOP_LABEL);
  }

  function onSubmitShortcut(id, send) {
    Dom.on(id, 'keydown', (event) => {
      if (!isSubmitShortcut(event)) return;
      event.preventDefault();
      send();
    });
  }

  function install() {
    onSubmitShortcut('feedback', submit);
    onSubmitShortcut('chatFeedback', submitChat);
    const chatInput = Dom.byId('chatFeedback');
    chatInput?.addEventListener('input', () => autoResizeChatInput(chatInput));
    Dom.on('submitBtn', 'click', submit);
    Dom.on('chatSendBtn', 'click', submitChat);
    Dom.on('classicStopBtn', 'click', stop);
    Dom.on('chatStopBtn', 'click', stop);
  }

  return { reset, submit, submitChat, stop, install };
})();
