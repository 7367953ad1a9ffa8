// The stored conversations as both lists show them: light entries, newest first, fetched
// a page at a time (only those that hold the search text, while there is one), and the
// changes the user makes to them (rename, delete, clear). Every change is made by the web
// service; the list is then fetched again from its start.
const SessionList = (() => {
  const PAGE_SIZE = 100;
  // A list scrolled to within this distance of its end fetches the next page.
  const NEAR_END_PX = 200;
  // Light entries (see /api/session-list), newest first.
  let allSessions = [];
  let total = 0;
  // Counts the lists taken over from the web service, so that a page asked for from an
  // older list is never appended to a newer one.
  let generation = 0;
  let moreInFlight = false;
  // The search text the list is narrowed to; '' for the whole list.
  let query = '';

  function pageUrl(offset) {
    if (query) return `/api/session-search?q=${encodeURIComponent(query)}&offset=${offset}&limit=${PAGE_SIZE}`;
    return `/api/session-list?offset=${offset}&limit=${PAGE_SIZE}`;
  }

  // Fetches the first page again. Overlapping reloads: the answer that arrives last wins.
  // True when the list was taken over; a failure is written to the console only.
  async function load() {
    const askedFor = query;
    let answer;
    try {
      answer = await Dom.fetchJson(pageUrl(0));
    } catch (error) {
      console.error('Failed to load sessions:', error);
      return false;
    }
    // An answer for a search text typed over meanwhile is not the list any more.
    if (askedFor !== query) return false;
    allSessions = Array.isArray(answer.sessions) ? answer.sessions : [];
    total = Number(answer.total) || 0;
    generation += 1;
    document.dispatchEvent(new CustomEvent('zelk:sessions'));
    return true;
  }

  // Appends the next page, if there is one. Resolves to the position of the first entry
  // appended, or -1 when nothing was appended.
  async function loadMore() {
    if (moreInFlight || allSessions.length >= total) return -1;
    moreInFlight = true;
    const from = allSessions.length;
    const askedIn = generation;
    const askedFor = query;
    try {
      const answer = await Dom.fetchJson(pageUrl(from));
      if (askedIn !== generation || askedFor !== query || allSessions.length !== from || !Array.isArray(answer.sessions)) return -1;
      allSessions = allSessions.concat(answer.sessions);
      total = Number(answer.total) || allSessions.length;
      document.dispatchEvent(new CustomEvent('zelk:sessions-more', { detail: { from } }));
      return answer.sessions.length > 0 ? from : -1;
    } catch (error) {
      console.error('Failed to load more sessions:', error);
      return -1;
    } finally {
      moreInFlight = false;
    }
  }

  // Fetches the next page once the element is scrolled near its end.
  function pageInWhenNearEnd(element) {
    element?.addEventListener('scroll', () => {
      if (element.scrollTop + element.clientHeight >= element.scrollHeight - NEAR_END_PX) loadMore();
    });
  }

  function find(sessionId) {
    return allSessions.find((session) => session.id === sessionId);
  }

  function sessionUrl(sessionId, action = '') {
    return `/api/session/${encodeURIComponent(sessionId)}${action}`;
  }

  // The whole record, for what the light entry leaves out (messages, the full summary).
  function fetchRecord(sessionId) {
    return Dom.fetchJson(sessionUrl(sessionId));
  }

  // Sends one change; true when the web service made it, else the user is told why not.
  async function postChange(action, sessionId, body, failedKey, errorKey) {
    let response;
    try {
      response = await fetch(sessionUrl(sessionId, action), body === undefined ? { method: 'POST' } : {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
    } catch (error) {
      window.alert(I18n.t(errorKey, { error: error.message }));
      return false;
    }
    if (!response.ok) window.alert(I18n.t(failedKey));
    return response.ok;
  }

  // Asks for the new title and sends it. True once renamed and the list reloaded.
  async function rename(sessionId, proposedTitle) {
    const answer = window.prompt(I18n.t('prompt_rename'), proposedTitle);
    const title = answer === null ? '' : answer.trim();
    if (!title || !await postChange('/rename', sessionId, { title }, 'alert_rename_failed', 'alert_rename_error')) return false;
    await load();
    return true;
  }

  // Asks with the given confirmation and deletes. True once deleted; `deleted` runs
  // before the list is reloaded.
  async function remove(sessionId, confirmKey, deleted = () => {}) {
    if (!window.confirm(I18n.t(confirmKey))) return false;
    if (!await postChange('/delete', sessionId, undefined, 'alert_delete_failed', 'alert_delete_error')) return false;
    deleted();
    await load();
    return true;
  }

  // A button of a list entry (rename, delete, export); its click does not reach the entry.
  function actionButton(glyph, tipKey, onClick, className) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = className;
    button.textContent = glyph;
    I18n.label(button, tipKey, { attrs: 'title aria-label' });
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      onClick(event);
    });
    return button;
  }

  // Asks with the given confirmation and clears every conversation. The answer's status
  // is not examined: a refused clearing shows in the reloaded list.
  async function clearAll(confirmKey) {
    if (!window.confirm(I18n.t(confirmKey))) return false;
    try {
      await fetch('/api/sessions/clear', { method: 'POST' });
    } catch (error) {
      window.alert(I18n.t('alert_clear_error', { error: error.message }));
      return false;
    }
    return true;
  }

  // Narrows the list to the conversations that hold `text` ('' for all) and fetches it.
  function search(text) {
    query = text;
    return load();
  }

  return {
    get allSessions() { return allSessions; },
    get query() { return query; },
    search,
    get total() { return total; },
    get generation() { return generation; },
    load, loadMore, pageInWhenNearEnd, find, sessionUrl, fetchRecord, rename, remove, clearAll, actionButton,
  };
})();
