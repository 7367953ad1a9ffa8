// The conversation list of the chat sidebar.
const SIDEBAR_TITLE_LIMIT = 30;

async function loadSessions() {
  try {
    const sessions = await fetchJson('/api/sessions');
    allSessions = Array.isArray(sessions) ? sessions : [];
  } catch (error) {
    console.error('Failed to load sessions:', error);
    return;
  }
  renderChatSidebar();
}

function sidebarTitle(session, position) {
  if (session.custom_title) return session.custom_title;
  if (session.auto_title) return session.auto_title;
  const fallback = `对话 ${position}`;
  if (Array.isArray(session.messages) && session.messages.length > 0) {
    const firstUser = session.messages.find((message) => message.role === 'user');
    if (firstUser) return firstUser.text;
    return session.summary || fallback;
  }
  return session.summary || fallback;
}

function sidebarTime(timestamp) {
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return '';
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}/${two(date.getMonth() + 1)}/${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`;
}

function sidebarEntry(className, title, time) {
  const entry = document.createElement('div');
  entry.className = `chat-sidebar-item ${className}`;
  const titleLine = document.createElement('div');
  titleLine.className = 'chat-sidebar-item-title';
  titleLine.textContent = title.length > SIDEBAR_TITLE_LIMIT ? `${title.slice(0, SIDEBAR_TITLE_LIMIT)}...` : title;
  titleLine.title = title;
  entry.appendChild(titleLine);
  if (time) {
    const timeLine = document.createElement('div');
    timeLine.className = 'chat-sidebar-item-time';
    timeLine.textContent = time;
    entry.appendChild(timeLine);
  }
  return entry;
}

function renderChatSidebar() {
  const list = byId('chatSidebarList');
  if (!list) return;
  list.textContent = '';
  const current = sidebarEntry(standbyMode ? 'current standby' : 'current', standbyMode ? '新对话' : '当前对话', '');
  current.classList.toggle('active', !viewingHistorySessionId);
  list.appendChild(current);
  allSessions.forEach((session, index) => {
    const entry = sidebarEntry('', String(sidebarTitle(session, index + 1) ?? ''),
      session.timestamp ? sidebarTime(session.timestamp) : '');
    entry.classList.toggle('active', session.id === viewingHistorySessionId);
    list.appendChild(entry);
  });
}

function toggleChatSidebar() {
  const collapsed = document.body.classList.toggle('sidebar-collapsed');
  saveSetting('sidebar_collapsed', collapsed);
}
