// The slide-in history panel: every stored conversation with its status, time, title and
// the start of its report. Its list is redrawn when it opens and after its own actions,
// each time once the reloaded list has arrived; not on every reload of the list.
const HistoryPanel = (() => {
  const SUMMARY_LIMIT = 80;
  const STATUS_MARKS = {
    completed: ['✅', 'status_mark_completed'],
    waiting: ['⏳', 'status_mark_waiting'],
    timeout: ['⏰', 'status_mark_timeout'],
  };
  const OTHER_STATUS_MARK = ['📝', 'status_mark_other'];
  let historyPanelVisible = false;
  // The position of the entry last clicked; -1 for none.
  let historyIndex = -1;
  // The list generation the panel shows, and how many of its entries.
  let shownGeneration = -1;
  let shownCount = 0;
  let selectingNumber = 0;
  // A window too narrow to show the panel beside the report: a past report, once shown,
  // has the panel step aside until the user asks for the list again.
  const NARROW = window.matchMedia('(max-width: 999px)');
  let steppedAside = false;

  function panel() {
    return Dom.byId('historyPanel');
  }

  function list() {
    return Dom.byId('historyList');
  }

  function opener() {
    return document.querySelector('.tab-button[data-i18n="tab_history"]');
  }

  function line(className, text) {
    const element = document.createElement('div');
    element.className = className;
    element.textContent = text;
    return element;
  }

  function entry(session, index) {
    const item = document.createElement('div');
    item.className = 'history-item';
    item.classList.toggle('active', index === historyIndex);
    const open = document.createElement('button');
    open.type = 'button';
    open.className = 'history-item-open';
    open.addEventListener('click', () => selectEntry(session.id, index));
    const head = document.createElement('div');
    head.className = 'history-item-head';
    const [glyph, statusKey] = STATUS_MARKS[session.status] || OTHER_STATUS_MARK;
    const mark = document.createElement('span');
    mark.className = 'history-status';
    mark.textContent = glyph;
    I18n.label(mark, statusKey, { attrs: 'title aria-label' });
    mark.setAttribute('role', 'img');
    head.append(mark, line('history-time', I18n.dateTime(session.timestamp)));
    open.appendChild(head);
    const title = Titles.named(session);
    if (title) open.appendChild(line('history-item-title', title));
    open.appendChild(line('history-item-summary', (session.summary || '').slice(0, SUMMARY_LIMIT)));
    const actions = document.createElement('div');
    actions.className = 'history-item-actions';
    actions.append(
      SessionList.actionButton('✏️', 'tip_rename', () => renameHistorySession(session.id), 'history-action-btn'),
      SessionList.actionButton('📥', 'tip_export', (event) => ExportMenu.showExportMenu(event, session.id), 'history-action-btn'),
      SessionList.actionButton('✕', 'tip_delete', () => deleteSession(session.id), 'history-action-btn'),
    );
    item.append(open, actions);
    return item;
  }

  function appendEntries(from) {
    const historyList = list();
    if (!historyList) return;
    const fragment = document.createDocumentFragment();
    SessionList.allSessions.slice(from).forEach((session, offset) => fragment.appendChild(entry(session, from + offset)));
    historyList.appendChild(fragment);
    shownCount = SessionList.allSessions.length;
  }

  function renderHistoryPanel() {
    const historyList = list();
    if (!historyList) return;
    historyList.textContent = '';
    shownGeneration = SessionList.generation;
    shownCount = 0;
    if (SessionList.allSessions.length === 0) {
      historyList.appendChild(I18n.label(line('history-empty', ''), SessionList.query ? 'search_no_match' : 'history_empty'));
      return;
    }
    appendEntries(0);
  }

  // A further page of the list the panel shows is appended to it.
  function appendMore(event) {
    if (historyPanelVisible && shownGeneration === SessionList.generation && shownCount === event.detail.from) {
      appendEntries(shownCount);
    }
  }

  // Shows the conversation's report in the summary area; the light entry holds only its
  // start, so the whole record is fetched.
  async function selectEntry(sessionId, index) {
    historyIndex = index;
    list()?.querySelectorAll('.history-item').forEach((item, position) => item.classList.toggle('active', position === index));
    const number = ++selectingNumber;
    try {
      const record = await SessionList.fetchRecord(sessionId);
      if (number === selectingNumber && historyPanelVisible && record.summary) {
        Summary.showPast(record.summary);
        if (NARROW.matches) {
          stepAside(true);
          Dom.byId('pastBackBtn')?.focus();
        }
      }
    } catch (error) {
      console.error('Failed to load the conversation:', error);
    }
  }

  async function reloadAndRender() {
    await SessionList.load();
    renderHistoryPanel();
  }

  // The panel stays open (the past report stays shown) but slides out of the way.
  function stepAside(aside) {
    steppedAside = aside;
    panel()?.classList.toggle('aside', aside);
    panel()?.setAttribute('aria-hidden', String(aside));
    opener()?.setAttribute('aria-expanded', String(!aside));
  }

  // The opener and Ctrl+H bring a stepped-aside list back; otherwise they open or close.
  function toggleHistoryPanel() {
    if (steppedAside) {
      stepAside(false);
      panel()?.querySelector('.history-item.active .history-item-open, .history-close')?.focus();
      return;
    }
    setOpen(!historyPanelVisible);
  }

  function close() {
    if (historyPanelVisible) setOpen(false);
  }

  function setOpen(open) {
    const historyPanel = panel();
    if (!historyPanel) return;
    if (steppedAside) stepAside(false);
    historyPanelVisible = open;
    historyPanel.classList.toggle('visible', historyPanelVisible);
    document.body.classList.toggle('history-panel-open', historyPanelVisible);
    historyPanel.setAttribute('aria-hidden', String(!historyPanelVisible));
    opener()?.setAttribute('aria-expanded', String(historyPanelVisible));
    if (historyPanelVisible) {
      // Below the tab bar, so that its button closes the panel again.
      const tabs = document.querySelector('.tabs');
      const top = tabs && tabs.offsetParent ? tabs.getBoundingClientRect().bottom : 0;
      historyPanel.style.top = `${Math.max(0, top)}px`;
      renderHistoryPanel();
      historyPanel.querySelector('.history-close')?.focus();
    } else {
      // Closing the panel brings back the report the agent waits on; a fetch still under
      // way shows nothing.
      selectingNumber += 1;
      historyIndex = -1;
      Summary.showLive();
      if (historyPanel.contains(document.activeElement)) opener()?.focus();
    }
  }

  async function deleteSession(sessionId) {
    if (await SessionList.remove(sessionId, 'confirm_delete_session')) renderHistoryPanel();
  }

  async function renameHistorySession(sessionId) {
    if (await SessionList.rename(sessionId, Titles.forRename(SessionList.find(sessionId)))) renderHistoryPanel();
  }

  async function clearHistory() {
    if (await SessionList.clearAll('confirm_clear_history')) await reloadAndRender();
  }

  // A click elsewhere on the page closes the panel, as it would a menu; the export menu
  // opened from the panel counts as part of it.
  function closeOnOutsideClick(event) {
    if (!historyPanelVisible || steppedAside) return;
    const path = event.composedPath();
    if (path.includes(panel()) || path.includes(opener()) || path.some((node) => node.classList?.contains('export-menu'))) return;
    toggleHistoryPanel();
  }

  function install() {
    document.addEventListener('click', closeOnOutsideClick);
    opener()?.setAttribute('aria-expanded', 'false');
    opener()?.setAttribute('aria-controls', 'historyPanel');
    opener()?.addEventListener('click', toggleHistoryPanel);
    panel()?.querySelector('.history-close')?.addEventListener('click', close);
    // Back to the live report: the panel that showed the past one closes with it.
    Dom.on('pastBackBtn', 'click', close);
    panel()?.querySelector('.history-refresh')?.addEventListener('click', reloadAndRender);
    panel()?.querySelector('.history-clear')?.addEventListener('click', clearHistory);
    document.addEventListener('zelk:sessions-more', appendMore);
    document.addEventListener('zelk:language', () => { if (historyPanelVisible) renderHistoryPanel(); });
    SessionList.pageInWhenNearEnd(list());
  }

  return {
    toggleHistoryPanel, close, renderHistoryPanel, deleteSession, renameHistorySession, install,
    get visible() { return historyPanelVisible; },
  };
})();
