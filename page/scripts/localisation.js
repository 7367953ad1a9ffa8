// Text lookup, language application and the language panel.
const LANG_PANEL_HEIGHT = 520;
const LANG_PANEL_WIDTH_RESERVE = 220;

function t(key) {
  let index = I18N_LANGS.indexOf(currentLang);
  if (index < 0) index = 0;
  const texts = I18N[key];
  if (texts && texts[index]) return texts[index];
  if (texts && texts[0]) return texts[0];
  return key;
}

function applyLanguage(lang) {
  if (!I18N_LANGS.includes(lang)) lang = 'zh-CN';
  currentLang = lang;
  document.querySelectorAll('[data-i18n]').forEach((element) => {
    const text = t(element.getAttribute('data-i18n'));
    const attr = element.getAttribute('data-i18n-attr');
    if (element.tagName === 'OPTION') element.textContent = text;
    else if (attr === 'placeholder') element.placeholder = text;
    else if (attr === 'title') element.title = text;
    else element.textContent = text;
  });
  const label = byId('tab-lang-label');
  if (label) label.textContent = I18N_NAMES[I18N_LANGS.indexOf(lang)] || lang;
  document.querySelectorAll('.lang-panel-item').forEach((item) => {
    item.classList.toggle('active', item.getAttribute('data-lang') === lang);
  });
}

function toggleLangPanel(event) {
  event.stopPropagation();
  const panel = byId('langPanel');
  if (!panel) return;
  if (panel.classList.contains('show')) {
    panel.classList.remove('show');
    return;
  }
  const rect = event.currentTarget.getBoundingClientRect();
  if (window.innerHeight - rect.bottom < LANG_PANEL_HEIGHT) {
    panel.style.bottom = `${window.innerHeight - rect.top + 4}px`;
    panel.style.top = '';
  } else {
    panel.style.top = `${rect.bottom + 4}px`;
    panel.style.bottom = '';
  }
  panel.style.left = `${Math.max(4, Math.min(rect.left, window.innerWidth - LANG_PANEL_WIDTH_RESERVE))}px`;
  panel.classList.add('show');
}

function selectLang(lang) {
  applyLanguage(lang);
  saveSetting('language', lang);
  const panel = byId('langPanel');
  if (panel) panel.classList.remove('show');
}

function closeLangPanelOnOutsideClick(event) {
  const panel = byId('langPanel');
  if (panel && panel.classList.contains('show') && !panel.contains(event.target)) {
    panel.classList.remove('show');
  }
}
