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

  // queuedDetail is the key of the second line of a queued confirmation, or none.
  function showConfirmation(queuedDetail) {
    const line = Dom.byId('success-msg');
    if (!line) return;
    line.removeAttribute('data-i18n');
    line.textContent = '';
    line.classList.toggle('queued', Boolean(queuedDetail));
    if (queuedDetail) {
      const detail = document.createElement('span');
      detail.className = 'success-msg-detail';
      line.append(I18n.label(document.createElement('span'), 'msg_queued'), document.createElement('br'),
        I18n.label(detail, queuedDetail));
    } else {
      line.append(I18n.label(document.createElement('span'), 'msg_sent'));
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
    // Any reply, by hand or automatic, ends the display of the wait limit.
    SessionCountdown.stop();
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
      // No call waited. Why not (the agent at work, its wait ended, or the agent gone)
      // decides what the user is told; the status shows the queued reply at once.
      const status = await Status.poll();
      const [note, detail] = Status.queuedNoticeOf(status);
      if (State.get('currentChatStyle') === 'chat') {
        ChatList.showTyping(false);
        ChatList.addBubble('ai', I18n.t(note), null, 0);
        ChatList.scrollToBottom();
      }
      showConfirmation(detail);
    } else {
      // The waiting call has the reply: the turn passes to the agent until its next report.
      State.set('agentWorking', true);
      Status.show('waiting', 'status_agent_working');
      Status.armStopButtons(false);
      showConfirmation(null);
    }
    if (Dom.byId('autoCloseToggle')?.checked && !queued && State.get('currentChatStyle') !== 'chat') {
      DesktopBridge.tuckAwayAfter(TUCK_AWAY_DELAY_MS);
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
    if (!display && images.length > 0) display = I18n.t('chat_images_only');
    return display;
  }

  // The chat input shows the user's bubble and hands the text to the classic send path.
  function submitChat() {
    // A past conversation is read-only: nothing is sent while one is shown.
    if (Sidebar.viewingHistorySessionId) return;
    const input = Dom.byId('chatFeedback');
    if (!input) return;
    const text = input.value.trim();
    if (!text && Attachments.isEmpty()) return;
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

  // While the stop request is under way both buttons show it and the status leaves them be.
  function setStopButtonsBusy(busy) {
    ['chatStopBtn', 'classicStopBtn'].forEach((id) => {
      const button = Dom.byId(id);
      if (!button) return;
      button.classList.toggle('busy', busy);
      button.disabled = busy;
      button.textContent = busy ? BUSY_LABEL : STOP_LABEL;
    });
  }

  async function stop() {
    setStopButtonsBusy(true);
    try {
      const answer = await Dom.postJson('/api/stop', {});
      if (answer.stopped !== false) {
        State.set('agentWorking', false);
        ChatList.showTyping(false);
        ChatList.addBubble('ai', I18n.t('stopped_bubble'), ChatList.nowTimestamp(), 0);
        ChatList.scrollToBottom();
      }
    } catch (error) {
      console.error('Stop failed:', error);
    }
    setStopButtonsBusy(false);
    Status.poll();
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

  return { reset, submit, submitChat, stop, install, showConfirmation };
})();
