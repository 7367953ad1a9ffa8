// The search boxes over the sidebar and the history panel. What is typed narrows the list
// both show to the conversations whose titles or texts hold it (the web service searches,
// a page at a time); an empty box brings the whole list back. Both boxes hold one text.
const SessionSearch = (() => {
  // Typing is searched once it pauses this long; emptying the box is acted on at once.
  const DEBOUNCE_MS = 250;
  // The web service refuses longer texts.
  const MAX_LENGTH = 200;
  const PLACES = [
    { container: '#chatSidebar', before: '#chatSidebarList', id: 'chatSidebarSearch' },
    { container: '#historyPanel', before: '#historyList', id: 'historySearch' },
  ];
  let boxes = [];
  let timer = 0;
  // Whether the last search could not be made (the list then stays as it was).
  let failed = false;

  function statusText() {
    if (!SessionList.query) return null;
    if (failed) return ['search_failed'];
    return SessionList.total > 0 ? ['search_found', { n: SessionList.total }] : ['search_no_match'];
  }

  // The status line under each box, read out as it changes, and the sidebar's no-match line.
  function showState() {
    const text = statusText();
    boxes.forEach(({ status }) => {
      if (text) I18n.label(status, text[0], { vars: text[1] });
      else {
        status.removeAttribute('data-i18n');
        status.textContent = '';
      }
      status.hidden = !text;
      // "No match" stands in the list itself; the line under the box only reads it out.
      status.classList.toggle('visually-hidden', text?.[0] === 'search_no_match');
    });
    const sidebarList = Dom.byId('chatSidebarList');
    sidebarList?.querySelector('.session-search-empty')?.remove();
    if (sidebarList && SessionList.query && !failed && SessionList.allSessions.length === 0) {
      const empty = document.createElement('div');
      empty.className = 'session-search-empty';
      sidebarList.appendChild(I18n.label(empty, 'search_no_match'));
    }
  }

  async function run(text) {
    if (text === SessionList.query && !failed) return;
    const loaded = await SessionList.search(text);
    if (text !== SessionList.query) return;  // typed over meanwhile
    failed = !loaded;
    showState();
    // A new search is a new list, read from its top: left scrolled to the end of the last
    // one, the list would at once fetch a second page nobody asked for.
    if (loaded) ['chatSidebarList', 'historyList'].forEach((id) => { const list = Dom.byId(id); if (list) list.scrollTop = 0; });
    // The panel redraws on its own only when it opens; a new search is a new list.
    if (HistoryPanel.visible) HistoryPanel.renderHistoryPanel();
  }

  function typed(input) {
    boxes.forEach(({ input: other }) => { if (other !== input) other.value = input.value; });
    clearTimeout(timer);
    const text = input.value.trim();
    if (!text) run('');
    else timer = setTimeout(() => run(text), DEBOUNCE_MS);
  }

  function clear(input) {
    input.value = '';
    typed(input);
  }

  function makeBox({ container, before, id }) {
    const place = document.querySelector(container);
    const list = document.querySelector(before);
    if (!place || !list) return null;
    const wrapper = document.createElement('div');
    wrapper.className = 'session-search';
    wrapper.setAttribute('role', 'search');
    const input = document.createElement('input');
    input.type = 'search';
    input.id = id;
    input.className = 'session-search-input';
    input.maxLength = MAX_LENGTH;
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('aria-controls', list.id);
    // The label is marked for the language change; the placeholder, a second text, is set
    // again on it (placeholders()).
    I18n.label(input, 'search_label', { attrs: 'aria-label' });
    input.placeholder = I18n.t('search_placeholder');
    const status = document.createElement('div');
    status.id = `${id}Status`;
    status.className = 'session-search-status';
    status.setAttribute('role', 'status');
    status.hidden = true;
    input.setAttribute('aria-describedby', status.id);
    wrapper.append(input, status);
    list.before(wrapper);
    input.addEventListener('input', () => typed(input));
    input.addEventListener('keydown', (event) => {
      // Escape empties a box that holds text; an empty one lets Escape close what it is in.
      if (event.key === 'Escape' && input.value) {
        event.preventDefault();
        event.stopPropagation();
        clear(input);
      }
    });
    return { input, status };
  }

  function placeholders() {
    boxes.forEach(({ input }) => { input.placeholder = I18n.t('search_placeholder'); });
  }

  function install() {
    boxes = PLACES.map(makeBox).filter(Boolean);
    // After the sidebar's own listeners: it has redrawn its list by then.
    document.addEventListener('zelk:sessions', showState);
    document.addEventListener('zelk:language', () => {
      placeholders();
      showState();
    });
  }

  return {
    install,
    get query() { return SessionList.query; },
  };
})();
