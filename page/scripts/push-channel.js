// The page's end of the push channel. The page only listens here; it answers over HTTP.
const RECONNECT_AFTER_CLOSE_MS = 3000;
const RECONNECT_AFTER_FAILURE_MS = 5000;
let wsReconnectTimer = null;

function scheduleReconnect(delay) {
  clearTimeout(wsReconnectTimer);
  wsReconnectTimer = setTimeout(connectWebSocket, delay);
}

function connectWebSocket() {
  if (!wsPort) return;
  // One connection at a time: a retry already under way or an open channel wins.
  clearTimeout(wsReconnectTimer);
  wsReconnectTimer = null;
  if (wsConnection && wsConnection.readyState <= WebSocket.OPEN) return;
  let socket;
  try {
    socket = new WebSocket(`ws://127.0.0.1:${wsPort}`);
  } catch (error) {
    console.error('WebSocket could not be created:', error);
    scheduleReconnect(RECONNECT_AFTER_FAILURE_MS);
    return;
  }
  wsConnection = socket;
  socket.onmessage = (event) => {
    let message;
    try {
      message = JSON.parse(event.data);
    } catch (error) {
      console.error('Dropped a push frame that is not JSON:', error);
      return;
    }
    handleWsMessage(message);
  };
  socket.onerror = (error) => console.error('WebSocket error:', error);
  socket.onclose = () => {
    if (wsConnection !== socket) return;
    updateTopStatus('disconnected', t('disconnected'));
    scheduleReconnect(RECONNECT_AFTER_CLOSE_MS);
  };
}

function handleWsMessage(msg) {
  if (!msg || typeof msg !== 'object') return;
  if (msg.type === 'init') handleInitMessage(msg);
  else if (msg.type === 'new_session') handleNewSessionMessage(msg);
  else if (msg.type === 'timeout_info') handleTimeoutInfoMessage(msg);
}

function chatHasUserBubble() {
  return Boolean(document.querySelector('#chatMessages .chat-bubble.user'));
}

function appendAgentBubble(text) {
  showChatWelcome(false);
  addChatBubble('ai', text, nowTimestamp(), 0);
  scrollChatToBottom();
}

// A conversation without a record yet starts the list afresh unless the user has spoken
// in it; its report, when there is one, must still be readable, so it becomes the first bubble.
function startStandbyChat(summary) {
  if (chatHasUserBubble()) return false;
  clearChatMessagesAsPage();
  if (summary) appendAgentBubble(summary);
  else showChatWelcome(true);
  return true;
}

function handleInitMessage(msg) {
  const status = msg.session_status;
  if (status) {
    updateStatusFromData(status);
    if ('standby' in status) standbyMode = Boolean(status.standby);
  }
  if (msg.model_name) showModelNamePlain(msg.model_name);
  if (msg.summary) showSummary(msg.summary);
  if (currentChatStyle === 'chat' && standbyMode) startStandbyChat(msg.summary);
  if (msg.project_directory) updateProjectPath(msg.project_directory);
  renderChatSidebar();
}

function handleNewSessionMessage(msg) {
  standbyMode = Boolean(msg.standby);
  _chatMessageJustSent = false;
  if (msg.summary) {
    showSummary(msg.summary);
    if (currentChatStyle !== 'chat') setShown(document.querySelector('.combined-section'), true);
    if (msg.session_id) currentPageSessionId = msg.session_id;
    focusUnlessFocused(byId('feedback'));
    if (currentChatStyle === 'chat') appendReportToChat(msg);
  }
  if (msg.project_directory) updateProjectPath(msg.project_directory);
  const model = msg.model_name ? msg.model_name : undefined;
  if (standbyMode) updateTopStatus('waiting', t('standby'), model);
  else updateTopStatus('connected', t('connected'), model);
  loadSessions();
}

// A report is appended as one bubble; the list is never rebuilt here.
function appendReportToChat(msg) {
  showChatTyping(false);
  if (!(msg.standby && startStandbyChat(msg.summary))) appendAgentBubble(msg.summary);
  focusUnlessFocused(byId('chatFeedback'));
}

function handleTimeoutInfoMessage(msg) {
  if (msg.session_timeout_enabled === true && msg.timeout_seconds > 0 && typeof startSessionCountdown === 'function') {
    startSessionCountdown(msg.timeout_seconds);
  }
}
