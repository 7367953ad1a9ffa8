// The status bar: connection indicator, model labels and project path.
const Status = (() => {
  const MODEL_LABEL_IDS = ['chatModelLabel', 'classicModelLabel'];

  const STOP_BUTTON_IDS = ['chatStopBtn', 'classicStopBtn'];
  // What the indicator shows: its state class and the key of its text, kept so that a
  // change of language can show it again.
  let shown = { state: 'disconnected', key: 'status_checking' };

  // Why the agent's last call stopped waiting without a reply, and what the status then
  // says, without and with a reply queued for the agent's next report.
  const WAIT_ENDED_KEYS = {
    cancelled: ['status_wait_cancelled', 'status_wait_cancelled_queued'],
    client_limit: ['status_wait_client_limit', 'status_wait_client_limit_queued'],
    timeout: ['status_wait_timeout', 'status_wait_timeout_queued'],
  };
  // The indicator's state while a wait has ended: neither the user's turn nor the agent at work.
  const WAIT_ENDED_STATE = 'paused';

  // The keys for a reason the page knows; an unknown or missing reason reads as none.
  function waitEndedKeys(data) {
    return Object.hasOwn(WAIT_ENDED_KEYS, data.wait_ended) ? WAIT_ENDED_KEYS[data.wait_ended] : null;
  }

  // The one reading of the web service's session status, for pushes and polls alike. It
  // says whose turn it is: the user's while a tool call waits for a reply; nobody's while
  // the last call stopped waiting without one; the agent's while its MCP client is
  // attached; and nobody's otherwise. First match wins.
  function turnOf(data) {
    if (data.waiting) return ['connected', 'status_your_turn'];
    const ended = waitEndedKeys(data);
    if (ended) return [WAIT_ENDED_STATE, ended[data.has_pending ? 1 : 0]];
    if (data.mcp_connected) return ['waiting', data.has_pending ? 'status_agent_working_queued' : 'status_agent_working'];
    return ['disconnected', data.has_pending ? 'status_not_connected_queued' : 'status_not_connected'];
  }

  // What a reply that no call took is followed by: the key of the chat's note and of the
  // confirmation's second line. `data` is the status read after sending, or null.
  function queuedNoticeOf(data) {
    if (data && waitEndedKeys(data)) return ['queued_wait_ended', 'msg_queued_working'];
    if (data?.mcp_connected === true) return ['queued_agent_working', 'msg_queued_working'];
    return ['queued_not_connected', 'msg_queued_detail'];
  }

  function show(state, key, modelName) {
    shown = { state, key };
    const indicator = Dom.byId('topStatusIndicator');
    if (indicator) {
      indicator.className = `status-indicator ${state}`;
      const statusText = indicator.querySelector('.status-text');
      if (statusText) {
        statusText.textContent = I18n.t(key);
        // A narrow window cuts the text short; the tooltip keeps it whole.
        statusText.title = statusText.textContent;
      }
    }
    if (modelName !== undefined) showModelName(modelName);
  }

  // Stop releases a waiting tool call and does nothing otherwise, so it is enabled
  // exactly while a call waits.
  function armStopButtons(callWaits) {
    STOP_BUTTON_IDS.forEach((id) => {
      const button = Dom.byId(id);
      if (!button || button.classList.contains('busy')) return;
      button.disabled = !callWaits;
      button.classList.toggle('active', callWaits);
    });
  }

  function showSessionStatus(data) {
    const [state, key] = turnOf(data);
    show(state, key);
    armStopButtons(Boolean(data.waiting));
    // Nobody works on a reply once a wait has ended without one: no banner, no typing dots.
    // Only a call that returned at its client's limit comes back within the session's wait
    // limit, so only then does its countdown go on.
    if (state === WAIT_ENDED_STATE) {
      State.set('agentWorking', false);
      ChatList.showTyping(false);
      if (data.wait_ended !== 'client_limit') SessionCountdown.stop();
    }
  }

  // Labels the model with its mark; an empty name clears the labels.
  function showModelName(modelName) {
    const name = modelName || '';
    const display = Dom.byId('modelNameDisplay');
    if (display) display.textContent = name ? `(${name})` : '';
    MODEL_LABEL_IDS.forEach((id) => {
      const label = Dom.byId(id);
      if (!label) return;
      label.innerHTML = ModelMarks.iconFor(name);
      if (name) {
        const span = document.createElement('span');
        span.textContent = name;
        label.appendChild(span);
      }
    });
    Dom.setShown(document.querySelector('.chat-top-bar'), Boolean(name), 'flex');
  }

  // The first message of a connection names the model without its mark.
  function showModelNamePlain(name) {
    const display = Dom.byId('modelNameDisplay');
    if (display) display.textContent = `(${name})`;
    MODEL_LABEL_IDS.forEach((id) => {
      const label = Dom.byId(id);
      if (label) label.textContent = name;
    });
    Dom.setShown(document.querySelector('.chat-top-bar'), true, 'flex');
  }

  // Reads and shows the session status; answers it, or null when it cannot be read.
  async function poll() {
    let data;
    try {
      data = await Dom.fetchJson('/api/session-status');
    } catch (error) {
      show('disconnected', 'status_unreachable');
      armStopButtons(false);
      return null;
    }
    showSessionStatus(data);
    return data;
  }

  function showProjectPath(fullPath) {
    if (!fullPath || fullPath === '.' || fullPath === '-') return;
    let path = String(fullPath);
    if (path[1] === ':') path = path[0].toUpperCase() + path.slice(1);
    const element = Dom.byId('projectPath');
    if (!element) return;
    // From now on the tooltip is the path itself, not the translated caption.
    element.removeAttribute('data-i18n');
    element.textContent = path;
    element.title = path;
  }

  function projectPathOf(answer) {
    return answer.project_directory || answer.session?.project_directory || '';
  }

  async function showProjectPathFromServer() {
    try {
      showProjectPath(projectPathOf(await Dom.fetchJson('/api/current-session')));
    } catch (error) {
      console.error('Failed to fetch the current session:', error);
    }
  }

  // Only the id is taken over here; the push channel carries the content.
  async function pollCurrentSession() {
    try {
      const answer = await Dom.fetchJson('/api/current-session');
      if (answer.session_id && answer.session_id !== State.get('currentPageSessionId')) State.set('currentPageSessionId', answer.session_id);
      showProjectPath(projectPathOf(answer));
    } catch (error) {
      // The next round tries again.
    }
  }

  // The chat style pins its buttons over the bar's start; the bar keeps its items clear of
  // them, however wide the language makes them.
  function keepClearOfPinnedButtons() {
    const bar = document.querySelector('.top-status-bar');
    const buttons = document.querySelector('.chat-sidebar-bottom');
    if (!bar || !buttons || typeof ResizeObserver !== 'function') return;
    new ResizeObserver(() => bar.style.setProperty('--pinned-buttons-width', `${Math.ceil(buttons.getBoundingClientRect().right)}px`))
      .observe(buttons);
  }

  function install() {
    document.addEventListener('zelk:language', () => show(shown.state, shown.key));
    keepClearOfPinnedButtons();
  }

  return {
    install, show, showSessionStatus, queuedNoticeOf, armStopButtons, showModelName, showModelNamePlain, poll, showProjectPath, showProjectPathFromServer, pollCurrentSession,
  };
})();
