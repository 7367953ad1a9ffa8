// The status bar: connection indicator, model labels and project path.
const Status = (() => {
  const MODEL_LABEL_IDS = ['chatModelLabel', 'classicModelLabel'];

  // The one reading of the web service's session status, for pushes and polls alike:
  // the indicator's state class and the key of its text. First match wins.
  function fromSessionStatus(data) {
    const processing = State.chatMessageJustSent && !data.waiting && !data.standby;
    if (data.waiting) return ['connected', 'connected'];
    if (processing) return ['waiting', 'processing'];
    if (data.standby) return ['waiting', 'standby'];
    if (data.has_pending) return ['waiting', 'pending'];
    if (data.mcp_connected) return ['waiting', 'standby'];
    return ['disconnected', 'disconnected'];
  }

  function show(state, text, modelName) {
    const indicator = Dom.byId('topStatusIndicator');
    if (indicator) {
      indicator.className = `status-indicator ${state}`;
      const statusText = indicator.querySelector('.status-text');
      if (statusText) statusText.textContent = text;
    }
    if (modelName !== undefined) showModelName(modelName);
  }

  function showSessionStatus(data) {
    const [state, key] = fromSessionStatus(data);
    show(state, I18n.t(key));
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
      show('disconnected', '连接失败');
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

  return {
    show, showSessionStatus, showModelNamePlain, poll, showProjectPath, showProjectPathFromServer, pollCurrentSession,
  };
})();
