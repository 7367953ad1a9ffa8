// Text lookup, language application and the language panel.
const I18n = (() => {
  const PANEL_HEIGHT = 520;
  const PANEL_WIDTH_RESERVE = 220;
  let panelOpener = null;

  // The text of a key in the current language; {name} marks in it are filled from vars.
  function t(key, vars) {
    const texts = Object.hasOwn(I18nTable.texts, key) ? I18nTable.texts[key] : null;
    const text = (isKnown(State.get('currentLang')) && texts?.[State.get('currentLang')]) || texts?.en || key;
    if (!vars) return text;
    return text.replace(/\{(\w+)\}/g, (mark, name) => (name in vars ? String(vars[name]) : mark));
  }

  // A stored timestamp as the page writes it everywhere: one form per language, to the
  // minute in the lists and to the second in the messages.
  function dateTime(timestamp, { seconds = false } = {}) {
    const date = timestamp ? ChatList.parseMessageTime(timestamp) : null;
    if (!date) return '';
    return new Intl.DateTimeFormat(State.get('currentLang'), {
      year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit',
      ...(seconds ? { second: '2-digit' } : {}),
    }).format(date);
  }

  // data-i18n names the key, data-i18n-vars (JSON) fills its marks, and data-i18n-attr
  // lists the attributes that take the text (placeholder, title, aria-label); without it
  // the element's text is replaced. Elements the script builds are marked the same way,
  // so a change of language reaches them too.
  function translate(element) {
    const vars = element.dataset.i18nVars ? JSON.parse(element.dataset.i18nVars) : undefined;
    const text = t(element.getAttribute('data-i18n'), vars);
    const attrs = (element.getAttribute('data-i18n-attr') || '').split(/\s+/).filter(Boolean);
    if (element.tagName === 'OPTION' || attrs.length === 0) {
      element.textContent = text;
      return;
    }
    attrs.forEach((attr) => {
      if (attr === 'placeholder') element.placeholder = text;
      else element.setAttribute(attr, text);
    });
  }

  // Marks an element with a key (and its marks and target attributes) and translates it now.
  function label(element, key, { vars, attrs } = {}) {
    element.setAttribute('data-i18n', key);
    if (vars) element.dataset.i18nVars = JSON.stringify(vars);
    else delete element.dataset.i18nVars;
    if (attrs) element.setAttribute('data-i18n-attr', attrs);
    else element.removeAttribute('data-i18n-attr');
    translate(element);
    return element;
  }

  function apply(lang) {
    if (!isKnown(lang)) lang = I18nTable.defaultLanguage;
    State.set('currentLang', lang);
    document.documentElement.lang = lang;
    document.title = t('page_title');
    document.querySelectorAll('[data-i18n]').forEach(translate);
    const langLabel = Dom.byId('tab-lang-label');
    if (langLabel) langLabel.textContent = I18nTable.languages[lang];
    items().forEach((item) => {
      const active = item.getAttribute('data-lang') === lang;
      item.classList.toggle('active', active);
      item.setAttribute('aria-selected', String(active));
    });
    // Texts built by the script (status, sidebar, summary placeholder) follow at once.
    document.dispatchEvent(new CustomEvent('zelk:language'));
  }

  function isKnown(lang) {
    return Object.hasOwn(I18nTable.languages, lang);
  }

  function panel() {
    return Dom.byId('langPanel');
  }

  function items() {
    return [...document.querySelectorAll('.lang-panel-item')];
  }

  function closePanel({ returnFocus = false } = {}) {
    const langPanel = panel();
    if (!langPanel || !langPanel.classList.contains('show')) return;
    langPanel.classList.remove('show');
    panelOpener?.setAttribute('aria-expanded', 'false');
    if (returnFocus) panelOpener?.focus();
  }

  function openPanel(button) {
    const langPanel = panel();
    const rect = button.getBoundingClientRect();
    if (window.innerHeight - rect.bottom < PANEL_HEIGHT) {
      langPanel.style.bottom = `${window.innerHeight - rect.top + 4}px`;
      langPanel.style.top = '';
    } else {
      langPanel.style.top = `${rect.bottom + 4}px`;
      langPanel.style.bottom = '';
    }
    langPanel.style.left = `${Math.max(4, Math.min(rect.left, window.innerWidth - PANEL_WIDTH_RESERVE))}px`;
    langPanel.classList.add('show');
    panelOpener = button;
    button.setAttribute('aria-expanded', 'true');
    (items().find((item) => item.classList.contains('active')) || items()[0])?.focus();
  }

  function togglePanel(event) {
    event.stopPropagation();
    if (!panel()) return;
    if (panel().classList.contains('show')) closePanel();
    else openPanel(event.currentTarget);
  }

  // The user's choice: applied and stored.
  function select(lang) {
    apply(lang);
    Settings.save('language', lang);
    closePanel({ returnFocus: panel()?.contains(document.activeElement) });
  }

  // The list is a listbox: arrows move, Home and End jump, Enter or Space choose, Escape leaves.
  function onPanelKey(event) {
    const list = items();
    const at = list.indexOf(document.activeElement);
    const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: list.length - 1 };
    if (event.key in moves) {
      event.preventDefault();
      list[(moves[event.key] + list.length) % list.length].focus();
    } else if ((event.key === 'Enter' || event.key === ' ') && at >= 0) {
      event.preventDefault();
      select(list[at].getAttribute('data-lang'));
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      closePanel({ returnFocus: true });
    } else if (event.key === 'Tab') {
      closePanel();
    }
  }

  function closePanelOnOutsideClick(event) {
    const langPanel = panel();
    if (langPanel && langPanel.classList.contains('show') && !langPanel.contains(event.target)) closePanel();
  }

  // One option per language of the table, each named in its own language.
  function fillPanel() {
    const langPanel = panel();
    if (!langPanel) return;
    Object.entries(I18nTable.languages).forEach(([lang, name]) => {
      const item = document.createElement('div');
      const active = lang === State.get('currentLang');
      item.className = active ? 'lang-panel-item active' : 'lang-panel-item';
      item.setAttribute('role', 'option');
      item.tabIndex = -1;
      item.setAttribute('aria-selected', String(active));
      item.lang = lang;
      item.dataset.lang = lang;
      const radio = Object.assign(document.createElement('span'), { className: 'lang-radio' });
      radio.setAttribute('aria-hidden', 'true');
      item.append(Object.assign(document.createElement('span'), { textContent: name }), radio);
      langPanel.append(item);
    });
  }

  function install() {
    fillPanel();
    document.addEventListener('click', closePanelOnOutsideClick);
    document.querySelectorAll('.lang-btn, .sidebar-lang-btn').forEach((button) => {
      button.addEventListener('click', togglePanel);
    });
    items().forEach((item) => item.addEventListener('click', () => select(item.getAttribute('data-lang'))));
    panel()?.addEventListener('keydown', onPanelKey);
  }

  return { t, label, dateTime, apply, select, isKnown, install };
})();
