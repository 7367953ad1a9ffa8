// The page's end of the push channel. The page only listens here; it answers over HTTP.
// Each message goes through PushChannel.handleMessage, looked up at delivery, so that
// features layered on top can wrap it.
const PushChannel = (() => {
  const RECONNECT_AFTER_CLOSE_MS = 3000;
  const RECONNECT_AFTER_FAILURE_MS = 5000;
  let connection = null;
  let reconnectTimer = null;

  function scheduleReconnect(delay) {
    clearTimeout(reconnectTimer);
    reconnectTimer = setTimeout(connect, delay);
  }

  function isOpen() {
    return Boolean(connection) && connection.readyState === WebSocket.OPEN;
  }

  function connect() {
    if (!State.wsPort) return;
    // One connection at a time: a retry already under way or an open channel wins.
    clearTimeout(reconnectTimer);
    reconnectTimer = null;
    if (connection && connection.readyState <= WebSocket.OPEN) return;
    let socket;
    try {
      socket = new WebSocket(`ws://127.0.0.1:${State.wsPort}`);
    } catch (error) {
      console.error('WebSocket could not be created:', error);
      scheduleReconnect(RECONNECT_AFTER_FAILURE_MS);
      return;
    }
    connection = socket;
    socket.onmessage = (event) => {
      let message;
      try {
        message = JSON.parse(event.data);
      } catch (error) {
        console.error('Dropped a push frame that is not JSON:', error);
        return;
      }
      PushChannel.handleMessage(message);
    };
    socket.onerror = (error) => console.error('WebSocket error:', error);
    socket.onclose = () => {
      if (connection !== socket) return;
      Status.show('disconnected', 'status_unreachable');
      Status.armStopButtons(false);
      scheduleReconnect(RECONNECT_AFTER_CLOSE_MS);
    };
  }

  // Closes the current connection as a lost one would close; the retry follows.
  function drop() {
    connection?.close();
  }

  function handleMessage(msg) {
    if (!msg || typeof msg !== 'object') return;
    if (msg.type === 'init') handleInit(msg);
    else if (msg.type === 'new_session') handleNewSession(msg);
    else if (msg.type === 'timeout_info') handleTimeoutInfo(msg);
    else if (msg.type === 'wait_ended') handleWaitEnded(msg);
    else if (msg.type === 'wait_resumed') handleWaitResumed();
  }

  // A report is read from its start, however long it is.
  function appendAgentBubble(text) {
    ChatList.showWelcome(false);
    ChatList.scrollToStartOf(ChatList.addBubble('ai', text, ChatList.nowTimestamp(), 0));
  }

  // A conversation without a record yet starts the list afresh unless the user has spoken
  // in it; its report, when there is one, must still be readable, so it becomes the first bubble.
  function startStandbyChat(summary) {
    if (ChatList.hasUserBubble()) return false;
    ChatList.clear();
    if (summary) appendAgentBubble(summary);
    else ChatList.showWelcome(true);
    return true;
  }

  // A session status carried by a push: shown, and its standby flag taken over.
  function takeSessionStatus(status) {
    Status.showSessionStatus(status);
    if ('standby' in status) State.standbyMode = Boolean(status.standby);
  }

  function handleInit(msg) {
    if (msg.session_status) takeSessionStatus(msg.session_status);
    if (msg.model_name) Status.showModelNamePlain(msg.model_name);
    if (msg.summary) Summary.show(msg.summary);
    if (State.currentChatStyle === 'chat' && State.standbyMode) startStandbyChat(msg.summary);
    if (msg.project_directory) Status.showProjectPath(msg.project_directory);
    Sidebar.render();
  }

  // The agent has delivered a report and its call now waits: the user has the turn.
  function handleNewSession(msg) {
    State.standbyMode = Boolean(msg.standby);
    State.awaitingReport = false;
    Summary.showAgentWorking(false);
    if (msg.summary) {
      Summary.show(msg.summary);
      if (State.currentChatStyle !== 'chat') Dom.setShown(document.querySelector('.combined-section'), true);
      if (msg.session_id) State.currentPageSessionId = msg.session_id;
      Dom.focusUnlessFocused(Dom.byId('feedback'));
      if (State.currentChatStyle === 'chat') appendReportToChat(msg);
    }
    if (msg.project_directory) Status.showProjectPath(msg.project_directory);
    if (msg.answered) showQueuedReplyTaken();
    else Status.showSessionStatus({ waiting: true, mcp_connected: true });
    if (msg.model_name) Status.showModelName(msg.model_name);
    Sidebar.load();
    DesktopBridge.reportArrived().catch((error) => console.error('Window not shown:', error));
  }

  // A reply the user queued went back with this report at once: the agent is at work again.
  function showQueuedReplyTaken() {
    State.awaitingReport = true;
    Summary.showAgentWorking(true);
    Status.show('waiting', 'status_agent_working');
    if (State.currentChatStyle === 'chat') ChatList.showTyping(true);
  }

  // The agent's call stopped waiting without a reply; the report stays shown. A reply sent
  // now is queued for the agent's next report.
  function handleWaitEnded(msg) {
    const status = { mcp_connected: true, ...msg.session_status };
    if (msg.reason) status.wait_ended = msg.reason;
    takeSessionStatus(status);
  }

  // The agent came back for the report still shown: it is the user's turn again.
  function handleWaitResumed() {
    Status.showSessionStatus({ waiting: true, mcp_connected: true });
  }

  // A report is appended as one bubble; the list is never rebuilt here.
  function appendReportToChat(msg) {
    ChatList.showTyping(false);
    if (!(msg.standby && startStandbyChat(msg.summary))) appendAgentBubble(msg.summary);
    Dom.focusUnlessFocused(Dom.byId('chatFeedback'));
  }

  // Only a limit that is on and positive starts the countdown; anything else leaves it be.
  function handleTimeoutInfo(msg) {
    if (msg.session_timeout_enabled === true && msg.timeout_seconds > 0) SessionCountdown.start(msg.timeout_seconds);
  }

  return { connect, drop, isOpen, handleMessage };
})();
