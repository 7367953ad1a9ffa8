// Text lookup, language application and the language panel.
const I18n = (() => {
  const PANEL_HEIGHT = 520;
  const PANEL_WIDTH_RESERVE = 220;

  function t(key) {
    let index = I18nTable.langs.indexOf(State.currentLang);
    if (index < 0) index = 0;
    const texts = I18nTable.texts[key];
    if (texts && texts[index]) return texts[index];
    if (texts && texts[0]) return texts[0];
    return key;
  }

  function apply(lang) {
    if (!I18nTable.langs.includes(lang)) lang = 'zh-CN';
    State.currentLang = lang;
    document.querySelectorAll('[data-i18n]').forEach((element) => {
      const text = t(element.getAttribute('data-i18n'));
      const attr = element.getAttribute('data-i18n-attr');
      if (element.tagName === 'OPTION') element.textContent = text;
      else if (attr === 'placeholder') element.placeholder = text;
      else if (attr === 'title') element.title = text;
      else element.textContent = text;
    });
    const label = Dom.byId('tab-lang-label');
    if (label) label.textContent = I18nTable.names[I18nTable.langs.indexOf(lang)] || lang;
    document.querySelectorAll('.lang-panel-item').forEach((item) => {
      item.classList.toggle('active', item.getAttribute('data-lang') === lang);
    });
  }

  function panel() {
    return Dom.byId('langPanel');
  }

  function togglePanel(event) {
    event.stopPropagation();
    const langPanel = panel();
    if (!langPanel) return;
    if (langPanel.classList.contains('show')) {
      langPanel.classList.remove('show');
      return;
    }
    const rect = event.currentTarget.getBoundingClientRect();
    if (window.innerHeight - rect.bottom < PANEL_HEIGHT) {
      langPanel.style.bottom = `${window.innerHeight - rect.top + 4}px`;
      langPanel.style.top = '';
    } else {
      langPanel.style.top = `${rect.bottom + 4}px`;
      langPanel.style.bottom = '';
    }
    langPanel.style.left = `${Math.max(4, Math.min(rect.left, window.innerWidth - PANEL_WIDTH_RESERVE))}px`;
    langPanel.classList.add('show');
  }

  // The user's choice: applied and stored.
  function select(lang) {
    apply(lang);
    Settings.save('language', lang);
    panel()?.classList.remove('show');
  }

  function closePanelOnOutsideClick(event) {
    const langPanel = panel();
    if (langPanel && langPanel.classList.contains('show') && !langPanel.contains(event.target)) {
      langPanel.classList.remove('show');
    }
  }

  function install() {
    document.addEventListener('click', closePanelOnOutsideClick);
    document.querySelectorAll('.lang-btn, .sidebar-lang-btn').forEach((button) => {
      button.addEventListener('click', togglePanel);
    });
    document.querySelectorAll('.lang-panel-item').forEach((item) => {
      item.addEventListener('click', () => select(item.getAttribute('data-lang')));
    });
  }

  return { t, apply, select, togglePanel, install };
})();
