// The status bar: connection indicator, model labels and project path.
const Status = (() => {
  const MODEL_LABEL_IDS = ['chatModelLabel', 'classicModelLabel'];

  const STOP_BUTTON_IDS = ['chatStopBtn', 'classicStopBtn'];
  // What the indicator shows: its state class and the key of its text, kept so that a
  // change of language can show it again.
  let shown = { state: 'disconnected', key: 'status_checking' };

  // The one reading of the web service's session status, for pushes and polls alike. It
  // says whose turn it is: the user's while a tool call waits for a reply, the agent's
  // while its MCP client is attached, and nobody's otherwise. First match wins.
  function turnOf(data) {
    if (data.waiting) return ['connected', 'status_your_turn'];
    if (data.mcp_connected) return ['waiting', data.has_pending ? 'status_agent_working_queued' : 'status_agent_working'];
    return ['disconnected', data.has_pending ? 'status_not_connected_queued' : 'status_not_connected'];
  }

  function show(state, key, modelName) {
    shown = { state, key };
    const indicator = Dom.byId('topStatusIndicator');
    if (indicator) {
      indicator.className = `status-indicator ${state}`;
      const statusText = indicator.querySelector('.status-text');
      if (statusText) statusText.textContent = I18n.t(key);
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

  async function poll() {
    let data;
    try {
      data = await Dom.fetchJson('/api/session-status');
    } catch (error) {
      show('disconnected', 'status_unreachable');
      armStopButtons(false);
      return;
    }
    showSessionStatus(data);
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
      if (answer.session_id && answer.session_id !== State.currentPageSessionId) State.currentPageSessionId = answer.session_id;
      showProjectPath(projectPathOf(answer));
    } catch (error) {
      // The next round tries again.
    }
  }

  function install() {
    document.addEventListener('zelk:language', () => show(shown.state, shown.key));
  }

  return {
    install, show, showSessionStatus, armStopButtons, showModelName, showModelNamePlain, poll, showProjectPath, showProjectPathFromServer, pollCurrentSession,
  };
})();
