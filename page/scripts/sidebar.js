// The conversation list of the chat sidebar and its collapse handle.
const Sidebar = (() => {
  const TITLE_LIMIT = 30;
  // The conversation list as last fetched, newest first.
  let allSessions = [];

  async function load() {
    try {
      const sessions = await Dom.fetchJson('/api/sessions');
      allSessions = Array.isArray(sessions) ? sessions : [];
    } catch (error) {
      console.error('Failed to load sessions:', error);
      return;
    }
    render();
  }

  function titleOf(session, position) {
    if (session.custom_title) return session.custom_title;
    if (session.auto_title) return session.auto_title;
    const fallback = `对话 ${position}`;
    if (Array.isArray(session.messages) && session.messages.length > 0) {
      const firstUser = session.messages.find((message) => message.role === 'user');
      if (firstUser) return firstUser.text;
    }
    return session.summary || fallback;
  }

  function timeOf(timestamp) {
    const date = new Date(timestamp);
    if (Number.isNaN(date.getTime())) return '';
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}/${two(date.getMonth() + 1)}/${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`;
  }

  function entry(className, title, time) {
    const item = document.createElement('div');
    item.className = `chat-sidebar-item ${className}`;
    const titleLine = document.createElement('div');
    titleLine.className = 'chat-sidebar-item-title';
    titleLine.textContent = title.length > TITLE_LIMIT ? `${title.slice(0, TITLE_LIMIT)}...` : title;
    titleLine.title = title;
    item.appendChild(titleLine);
    if (time) {
      const timeLine = document.createElement('div');
      timeLine.className = 'chat-sidebar-item-time';
      timeLine.textContent = time;
      item.appendChild(timeLine);
    }
    return item;
  }

  function render() {
    const list = Dom.byId('chatSidebarList');
    if (!list) return;
    list.textContent = '';
    const standby = State.standbyMode;
    const current = entry(standby ? 'current standby' : 'current', standby ? '新对话' : '当前对话', '');
    current.classList.add('active');
    list.appendChild(current);
    allSessions.forEach((session, index) => {
      list.appendChild(entry('', String(titleOf(session, index + 1) ?? ''),
        session.timestamp ? timeOf(session.timestamp) : ''));
    });
  }

  function toggleCollapsed() {
    const collapsed = document.body.classList.toggle('sidebar-collapsed');
    Settings.save('sidebar_collapsed', collapsed);
  }

  function install() {
    Dom.on('sidebarToggleBtn', 'click', toggleCollapsed);
  }

  return { load, render, install };
})();
