// The status bar: connection indicator, model labels and project path.
const MODEL_LABEL_IDS = ['chatModelLabel', 'classicModelLabel'];

function updateTopStatus(status, text, modelName) {
  const indicator = byId('topStatusIndicator');
  if (indicator) {
    indicator.className = `status-indicator ${status}`;
    const statusText = indicator.querySelector('.status-text');
    if (statusText) statusText.textContent = text;
  }
  if (modelName === undefined) return;
  const name = modelName || '';
  const display = byId('modelNameDisplay');
  if (display) display.textContent = name ? `(${name})` : '';
  MODEL_LABEL_IDS.forEach((id) => {
    const label = byId(id);
    if (!label) return;
    label.innerHTML = getModelIcon(name);
    if (name) {
      const span = document.createElement('span');
      span.textContent = name;
      label.appendChild(span);
    }
  });
  setShown(document.querySelector('.chat-top-bar'), Boolean(name), 'flex');
}

// The first message of a connection names the model without its mark.
function showModelNamePlain(name) {
  const display = byId('modelNameDisplay');
  if (display) display.textContent = `(${name})`;
  MODEL_LABEL_IDS.forEach((id) => {
    const label = byId(id);
    if (label) label.textContent = name;
  });
  setShown(document.querySelector('.chat-top-bar'), true, 'flex');
}

function updateStatusFromData(data) {
  if (data.waiting) updateTopStatus('connected', t('connected'));
  else if (data.standby || data.mcp_connected) updateTopStatus('waiting', t('standby'));
  else updateTopStatus('disconnected', t('disconnected'));
}

async function updateConnectionStatus() {
  let data;
  try {
    data = await fetchJson('/api/session-status');
  } catch (error) {
    updateTopStatus('disconnected', '连接失败');
    return;
  }
  const processing = _chatMessageJustSent && !data.waiting && !data.standby;
  if (data.waiting) updateTopStatus('connected', t('connected'));
  else if (processing) updateTopStatus('waiting', t('processing'));
  else if (data.standby) updateTopStatus('waiting', t('standby'));
  else if (data.has_pending) updateTopStatus('waiting', t('pending'));
  else if (data.mcp_connected) updateTopStatus('waiting', t('standby'));
  else updateTopStatus('disconnected', t('disconnected'));
}

function updateProjectPath(fullPath) {
  if (!fullPath || fullPath === '.' || fullPath === '-') return;
  let path = String(fullPath);
  if (path[1] === ':') path = path[0].toUpperCase() + path.slice(1);
  const element = byId('projectPath');
  if (!element) return;
  element.textContent = path;
  element.title = path;
}

function projectPathOf(answer) {
  return answer.project_directory || answer.session?.project_directory || '';
}

async function showProjectPathFromServer() {
  try {
    updateProjectPath(projectPathOf(await fetchJson('/api/current-session')));
  } catch (error) {
    console.error('Failed to fetch the current session:', error);
  }
}

// Only the id is taken over here; the push channel carries the content.
async function pollCurrentSession() {
  try {
    const answer = await fetchJson('/api/current-session');
    if (answer.session_id && answer.session_id !== currentPageSessionId) currentPageSessionId = answer.session_id;
    updateProjectPath(projectPathOf(answer));
  } catch (error) {
    // The next round tries again.
  }
}
