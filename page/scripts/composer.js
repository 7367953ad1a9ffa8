// Sending a reply, from either composer, and stopping the waiting task.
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
  const button = byId('submitBtn');
  if (!button) return;
  button.disabled = !enabled;
  button.textContent = label;
}

function clearAttachments() {
  images = [];
  uploadedFiles = [];
  renderPreviews();
  renderFileChips();
}

function resetComposer() {
  const feedback = byId('feedback');
  if (feedback) feedback.value = '';
  setSendButton(true, SEND_LABEL);
  clearAttachments();
}

function showConfirmation(queued) {
  const line = byId('success-msg');
  if (!line) return;
  line.textContent = '';
  if (queued) {
    line.style.color = 'var(--yellow)';
    const detail = document.createElement('span');
    detail.className = 'success-msg-detail';
    detail.textContent = t('msg_queued_detail');
    line.append(t('msg_queued'), document.createElement('br'), detail);
  } else {
    line.style.color = 'var(--green)';
    line.textContent = t('msg_sent');
  }
  line.style.display = 'block';
  clearTimeout(confirmationTimer);
  confirmationTimer = setTimeout(() => { line.style.display = 'none'; }, CONFIRMATION_MS);
}

function flashEmptyInput(input) {
  input.style.borderColor = '#ff4444';
  setTimeout(() => { input.style.borderColor = ''; }, EMPTY_SEND_FLASH_MS);
}

async function submitFeedback() {
  const input = byId('feedback');
  if (!input) return;
  const text = input.value.trim();
  if (!text && images.length === 0 && uploadedFiles.length === 0) {
    flashEmptyInput(input);
    return;
  }
  setSendButton(false, BUSY_LABEL);
  const body = {
    feedback: text,
    images: images.map(({ data, mimeType, name }) => ({ data, mimeType, name })),
    files: uploadedFiles.map(({ data, mimeType, name, size }) => ({ data, mimeType, name, size })),
    history_context: '',
  };
  pendingHistoryContext = '';
  let answer;
  try {
    answer = await postJson('/submit', body);
  } catch (error) {
    console.error('Reply not sent:', error);
    setSendButton(true, SEND_LABEL);
    alert(t('msg_send_fail'));
    return;
  }
  const queued = answer.pending === true;
  if (queued) {
    _chatMessageJustSent = false;
    if (currentChatStyle === 'chat') {
      showChatTyping(false);
      addChatBubble('ai', '⚠️ AI 当前未连接，消息已暂存。\nAI 下次连接时将自动收到您的消息。', null, 0);
      scrollChatToBottom();
    }
  }
  showConfirmation(queued);
  if (byId('autoCloseToggle')?.checked && !queued && currentChatStyle !== 'chat') {
    setTimeout(() => tuckAwayDesktopWindow().catch((error) => console.error('Window not hidden:', error)),
      TUCK_AWAY_DELAY_MS);
  }
  input.value = '';
  clearAttachments();
  setSendButton(true, SEND_LABEL);
  loadSessions();
}

function chatDisplayText(text) {
  let display = text;
  if (uploadedFiles.length > 0) {
    const fileList = uploadedFiles.map((file) => `${getFileIcon(file.name)} ${file.name}`).join(', ');
    display = display ? `${display}\n${fileList}` : fileList;
  }
  if (!display && images.length > 0) display = '[图片]';
  return display;
}

function submitChatFeedback() {
  if (viewingHistorySessionId) return;
  const input = byId('chatFeedback');
  if (!input) return;
  const text = input.value.trim();
  if (!text && images.length === 0 && uploadedFiles.length === 0) return;
  _chatMessageJustSent = true;
  showChatWelcome(false);
  addChatBubble('user', chatDisplayText(text), nowTimestamp(), images.length);
  scrollChatToBottom();
  const classicInput = byId('feedback');
  if (classicInput) classicInput.value = text;
  submitFeedback();
  input.value = '';
  autoResizeChatInput(input);
  showChatTyping(true);
}

function setStopButtons(enabled, label) {
  ['chatStopBtn', 'classicStopBtn'].forEach((id) => {
    const button = byId(id);
    if (!button) return;
    button.disabled = !enabled;
    button.textContent = label;
  });
}

async function stopCurrentTask() {
  setStopButtons(false, BUSY_LABEL);
  try {
    const response = await fetch('/api/stop', { method: 'POST' });
    if (response.ok) {
      showChatTyping(false);
      addChatBubble('ai', '[已停止] 用户中止了当前任务', nowTimestamp(), 0);
      scrollChatToBottom();
    } else {
      console.error(`Stop refused: HTTP ${response.status}`);
    }
  } catch (error) {
    console.error('Stop failed:', error);
  }
  setStopButtons(true, STOP_LABEL);
}

function installComposerListeners() {
  byId('feedback')?.addEventListener('keydown', (event) => {
    if (!isSubmitShortcut(event)) return;
    event.preventDefault();
    submitFeedback();
  });
  const chatInput = byId('chatFeedback');
  chatInput?.addEventListener('keydown', (event) => {
    if (!isSubmitShortcut(event)) return;
    event.preventDefault();
    submitChatFeedback();
  });
  chatInput?.addEventListener('input', () => autoResizeChatInput(chatInput));
}
