// The conversation list of the chat sidebar and its collapse handle.
const Sidebar = (() => {
  const TITLE_LIMIT = 30;
  // Below this width the sidebar lies over the chat instead of beside it (see chat-view.css).
  const NARROW = window.matchMedia('(max-width: 760px)');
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
    const fallback = I18n.t('sidebar_untitled', { n: position });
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

  // Entries are buttons so that they can be reached and announced from the keyboard.
  function entry(className, title, time) {
    const item = document.createElement('button');
    item.type = 'button';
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
    const current = entry(standby ? 'current standby' : 'current', I18n.t(standby ? 'sidebar_new' : 'sidebar_current'), '');
    current.classList.add('active');
    current.setAttribute('aria-current', 'true');
    list.appendChild(current);
    allSessions.forEach((session, index) => {
      list.appendChild(entry('', String(titleOf(session, index + 1) ?? ''),
        session.timestamp ? timeOf(session.timestamp) : ''));
    });
  }

  function showExpanded() {
    const open = NARROW.matches ? document.body.classList.contains('sidebar-open')
      : !document.body.classList.contains('sidebar-collapsed');
    Dom.byId('sidebarToggleBtn')?.setAttribute('aria-expanded', String(open));
  }

  // In a narrow window the handle opens and closes the overlay for the moment; in a wide
  // one it collapses the sidebar, and that choice is stored.
  function toggle() {
    if (NARROW.matches) {
      document.body.classList.toggle('sidebar-open');
    } else {
      const collapsed = document.body.classList.toggle('sidebar-collapsed');
      Settings.save('sidebar_collapsed', collapsed);
    }
    showExpanded();
  }

  function install() {
    Dom.on('sidebarToggleBtn', 'click', toggle);
    NARROW.addEventListener('change', () => {
      document.body.classList.remove('sidebar-open');
      showExpanded();
    });
    document.addEventListener('zelk:language', render);
    showExpanded();
  }

  return { load, render, showExpanded, install };
})();
