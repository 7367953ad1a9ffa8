// The page's end of the push channel. The page only listens here; it answers over HTTP.
// Features subscribe to a message type with PushChannel.on; each message goes to the
// subscribers of its type in the order they subscribed, this file's own first.
const PushChannel = (() => {
  const RECONNECT_AFTER_CLOSE_MS = 3000;
  const RECONNECT_AFTER_FAILURE_MS = 5000;
  let connection = null;
  let reconnectTimer = null;
  const subscribers = new Map();

  function on(type, fn) {
    if (!subscribers.has(type)) subscribers.set(type, []);
    subscribers.get(type).push(fn);
  }

  function scheduleReconnect(delay) {
    clearTimeout(reconnectTimer);
    reconnectTimer = setTimeout(connect, delay);
  }

  function isOpen() {
    return Boolean(connection) && connection.readyState === WebSocket.OPEN;
  }

  function connect() {
    if (!State.get('wsPort')) return;
    // One connection at a time: a retry already under way or an open channel wins.
    clearTimeout(reconnectTimer);
    reconnectTimer = null;
    if (connection && connection.readyState <= WebSocket.OPEN) return;
    let socket;
    try {
      socket = new WebSocket(`ws://127.0.0.1:${State.get('wsPort')}`);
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
      handleMessage(message);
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

  // Delivers one message as if it had arrived; a type nobody subscribed to is dropped.
  function handleMessage(msg) {
    if (!msg || typeof msg !== 'object') return;
    const list = typeof msg.type === 'string' ? subscribers.get(msg.type) : undefined;
    list?.slice().forEach((fn) => fn(msg));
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
    if ('standby' in status) State.set('standbyMode', Boolean(status.standby));
  }

  function handleInit(msg) {
    if (msg.session_status) takeSessionStatus(msg.session_status);
    if (msg.model_name) Status.showModelNamePlain(msg.model_name);
    if (msg.summary) Summary.show(msg.summary);
    if (State.get('currentChatStyle') === 'chat' && State.get('standbyMode')) startStandbyChat(msg.summary);
    if (msg.project_directory) Status.showProjectPath(msg.project_directory);
    Sidebar.render();
  }

  // The agent has delivered a report and its call now waits: the user has the turn.
  function handleNewSession(msg) {
    State.set('standbyMode', Boolean(msg.standby));
    State.set('agentWorking', false);
    if (msg.summary) {
      Summary.show(msg.summary);
      if (State.get('currentChatStyle') !== 'chat') Dom.setShown(document.querySelector('.combined-section'), true);
      if (msg.session_id) State.set('currentPageSessionId', msg.session_id);
      Dom.focusUnlessFocused(Dom.byId('feedback'));
      if (State.get('currentChatStyle') === 'chat') appendReportToChat(msg);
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
    State.set('agentWorking', true);
    Status.show('waiting', 'status_agent_working');
    if (State.get('currentChatStyle') === 'chat') ChatList.showTyping(true);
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

  on('init', handleInit);
  on('new_session', handleNewSession);
  on('timeout_info', handleTimeoutInfo);
  on('wait_ended', handleWaitEnded);
  on('wait_resumed', handleWaitResumed);

  return { connect, drop, isOpen, on, handleMessage };
})();
