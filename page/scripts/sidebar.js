// The chat view's conversation sidebar: the current entry, one entry per stored
// conversation with its rename, delete and export buttons, new chat, clear all, the
// read-only view of a past conversation, and the collapse handle.
const Sidebar = (() => {
  const TITLE_LIMIT = 30;
  const HISTORY_INPUT_OPACITY = '0.4';
  // Below this width the sidebar lies over the chat instead of beside it (see chat-view.css).
  const NARROW = window.matchMedia('(max-width: 760px)');
  // The past conversation shown read-only in the chat view; null while the current one is.
  let viewingHistorySessionId = null;
  // Each opening of a past conversation takes a new number; an answer that arrives for an
  // older one is dropped, so a slow fetch never overwrites a later click.
  let openingNumber = 0;

  // Fetches the list again; the sidebar redraws when it arrives.
  function load() {
    return SessionList.load();
  }

  // Entries are buttons so that they can be reached and announced from the keyboard.
  function entryButton(className, title, time) {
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

  // A conversation: its entry button and, shown while the pointer is over it (or the
  // keyboard is in it), the rename, delete and export buttons.
  function conversationEntry(session, index) {
    const title = String(Titles.forSidebar(session, index + 1) ?? '');
    const wrapper = document.createElement('div');
    wrapper.className = 'chat-sidebar-entry';
    wrapper.dataset.sessionId = session.id;
    const item = entryButton('', title, I18n.dateTime(session.timestamp));
    // The current conversation also has the entry at the top: this one says so and leads
    // there, so that the two read as one.
    const isCurrent = !State.get('standbyMode') && session.id === State.get('currentPageSessionId');
    if (isCurrent) {
      wrapper.classList.add('is-current');
      const mark = I18n.label(Object.assign(document.createElement('span'), { className: 'chat-sidebar-current-mark' }), 'sidebar_current_mark');
      (item.querySelector('.chat-sidebar-item-time') || item).appendChild(mark);
    }
    item.addEventListener('click', () => (isCurrent ? backToCurrentChat() : loadSidebarSession(session.id)));
    const actions = document.createElement('div');
    actions.className = 'chat-sidebar-actions';
    actions.append(
      SessionList.actionButton('✏️', 'tip_rename', () => renameSidebarSession(session.id, title), 'sidebar-action-btn'),
      SessionList.actionButton('🗑️', 'tip_delete', () => deleteSidebarSession(session.id), 'sidebar-action-btn danger'),
      SessionList.actionButton('📥', 'tip_export', (event) => ExportMenu.showExportMenu(event, session.id), 'sidebar-action-btn'),
    );
    wrapper.append(item, actions);
    return wrapper;
  }

  function list() {
    return Dom.byId('chatSidebarList');
  }

  function render() {
    const sidebarList = list();
    if (!sidebarList) return;
    sidebarList.textContent = '';
    const standby = State.get('standbyMode');
    const current = entryButton(standby ? 'current standby' : 'current', I18n.t(standby ? 'sidebar_new' : 'sidebar_current'), '');
    current.addEventListener('click', backToCurrentChat);
    sidebarList.appendChild(current);
    appendFrom(0);
  }

  function appendFrom(from) {
    const sidebarList = list();
    if (!sidebarList) return;
    const fragment = document.createDocumentFragment();
    SessionList.allSessions.slice(from).forEach((session, offset) => fragment.appendChild(conversationEntry(session, from + offset)));
    sidebarList.appendChild(fragment);
    markActive();
  }

  // Only the viewed conversation, or the current entry when none is viewed, is active.
  function markActive() {
    list()?.querySelectorAll('.chat-sidebar-item').forEach((item) => {
      const entry = item.closest('.chat-sidebar-entry');
      const active = entry ? entry.dataset.sessionId === viewingHistorySessionId
        : item.classList.contains('current') && viewingHistorySessionId === null;
      item.classList.toggle('active', active);
      if (active) item.setAttribute('aria-current', 'true');
      else item.removeAttribute('aria-current');
    });
  }

  function setChatInputHistoryMode(isHistory) {
    const wrapper = document.querySelector('.chat-input-wrapper');
    if (wrapper) wrapper.style.opacity = isHistory ? HISTORY_INPUT_OPACITY : '1';
    const input = Dom.byId('chatFeedback');
    if (input) {
      input.disabled = isHistory;
      I18n.label(input, isHistory ? 'ph_history_readonly' : 'ph_message', { attrs: 'placeholder' });
    }
    const send = Dom.byId('chatSendBtn');
    if (send) send.disabled = isHistory;
    // Nothing can be sent, so the sending hint has nothing to say.
    const hint = Dom.byId('chatFeedbackHint');
    if (hint) hint.style.visibility = isHistory ? 'hidden' : '';
  }

  function showBubbles(record) {
    if (Array.isArray(record.messages)) {
      record.messages.forEach((m) => ChatList.addBubble(m.role, m.text, m.timestamp, m.image_count));
    } else if (record.summary) {
      ChatList.addBubble('ai', record.summary, record.timestamp, 0);
      if (record.feedback) ChatList.addBubble('user', record.feedback, record.completed_at, record.image_count || 0);
    }
  }

  // Shows a past conversation read-only; its messages come from the web service.
  async function loadSidebarSession(sessionId) {
    const number = ++openingNumber;
    viewingHistorySessionId = sessionId;
    ChatList.showWelcome(false);
    ChatList.clear();
    markActive();
    setChatInputHistoryMode(true);
    let record;
    try {
      record = await SessionList.fetchRecord(sessionId);
    } catch (error) {
      console.error('Failed to load the conversation:', error);
      if (number === openingNumber && viewingHistorySessionId === sessionId) {
        // Most likely deleted meanwhile: back to the current conversation and a fresh list.
        backToCurrentChat();
        load();
      }
      return;
    }
    if (number !== openingNumber || viewingHistorySessionId !== sessionId) return;
    ChatList.clear();
    showBubbles(record);
    ChatList.scrollToBottom();
  }

  function leaveHistoryView() {
    viewingHistorySessionId = null;
    openingNumber += 1;
    setChatInputHistoryMode(false);
  }

  function backToCurrentChat() {
    leaveHistoryView();
    ChatList.render();
    markActive();
  }

  // The screen first, the server after: the new conversation starts at the agent's next report.
  function startNewChat() {
    leaveHistoryView();
    ChatList.clear();
    ChatList.showWelcome(true);
    markActive();
    fetch('/api/force-new-conversation', { method: 'POST' })
      .catch((error) => console.error('Failed to start a new conversation:', error));
    load();
  }

  async function clearAllHistory() {
    if (!await SessionList.clearAll('confirm_clear_all')) return;
    leaveHistoryView();
    load();
    ChatList.render();
  }

  function deleteSidebarSession(sessionId) {
    return SessionList.remove(sessionId, 'confirm_delete_chat', () => {
      if (viewingHistorySessionId === sessionId) backToCurrentChat();
    });
  }

  function renameSidebarSession(sessionId, currentTitle) {
    return SessionList.rename(sessionId, currentTitle);
  }

  function showExpanded() {
    const open = NARROW.matches ? document.body.classList.contains('sidebar-open')
      : !document.body.classList.contains('sidebar-collapsed');
    Dom.byId('sidebarToggleBtn')?.setAttribute('aria-expanded', String(open));
  }

  // In a narrow window the handle opens and closes the overlay for the moment; in a wide
  // one it collapses the sidebar, and that choice is stored.
  function toggleChatSidebar() {
    if (NARROW.matches) {
      document.body.classList.toggle('sidebar-open');
    } else {
      const collapsed = document.body.classList.toggle('sidebar-collapsed');
      Settings.save('sidebar_collapsed', collapsed);
    }
    showExpanded();
  }

  function install() {
    Dom.on('sidebarToggleBtn', 'click', toggleChatSidebar);
    document.querySelector('.sidebar-new-chat')?.addEventListener('click', startNewChat);
    document.querySelector('.sidebar-clear-history')?.addEventListener('click', clearAllHistory);
    NARROW.addEventListener('change', () => {
      document.body.classList.remove('sidebar-open');
      showExpanded();
    });
    document.addEventListener('zelk:language', render);
    document.addEventListener('zelk:sessions', render);
    document.addEventListener('zelk:sessions-more', (event) => appendFrom(event.detail.from));
    SessionList.pageInWhenNearEnd(list());
    showExpanded();
    // The classic view shows the same list in the history panel.
    HistoryPanel.install();
  }

  return {
    load, render, showExpanded, install, loadSidebarSession, backToCurrentChat, setChatInputHistoryMode,
    startNewChat, clearAllHistory, deleteSidebarSession, renameSidebarSession, toggleChatSidebar,
    get viewingHistorySessionId() { return viewingHistorySessionId; },
  };
})();
