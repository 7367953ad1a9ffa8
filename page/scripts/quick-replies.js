// The quick-reply templates dialog: list, use, add and delete. The list is the stored
// `prompt_templates`; every change is saved and the list drawn again from the answer.
const QuickReplies = (() => {
  let visible = false;

  function modal() {
    return Dom.byId('promptModal');
  }

  // As long as the user has not changed the store's default list it is shown, and inserted,
  // in the page's language. A changed list is his own.
  const DEFAULTS = ['continue', 'next', 'problem', 'redo', 'finish'];

  function defaultsIn(lang) {
    return DEFAULTS.map((name) => ({ name: I18nTable.texts[`qr_${name}_name`][lang], text: I18nTable.texts[`qr_${name}_text`][lang] }));
  }

  function isStoredDefaults(list) {
    const stored = ServerDefaults.prompt_templates;
    return list.length === stored.length
      && list.every((entry, at) => entry?.name === stored[at].name && entry?.text === stored[at].text);
  }

  function templates() {
    const list = State.get('currentSettings').prompt_templates;
    if (!Array.isArray(list)) return [];
    return isStoredDefaults(list) ? defaultsIn(State.get('currentLang')) : list;
  }

  function iconButton(glyph, key, className, action) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = `prompt-row-btn ${className}`;
    button.textContent = glyph;
    I18n.label(button, key, { attrs: 'title aria-label' });
    button.addEventListener('click', action);
    return button;
  }

  function render() {
    const list = Dom.byId('promptModalList');
    if (!list) return;
    list.replaceChildren();
    const entries = templates();
    if (entries.length === 0) {
      list.append(I18n.label(Object.assign(document.createElement('div'), { className: 'prompt-empty' }), 'prompt_empty'));
      return;
    }
    entries.forEach((entry, index) => {
      const row = document.createElement('div');
      row.className = 'prompt-row';
      const name = Object.assign(document.createElement('span'), { className: 'prompt-name', textContent: entry.name ?? '' });
      const text = Object.assign(document.createElement('span'), { className: 'prompt-text', textContent: entry.text ?? '', title: entry.text ?? '' });
      row.append(name, text,
        iconButton('✅', 'prompt_use', 'use', () => use(index)),
        iconButton('✕', 'prompt_delete', 'delete', () => remove(index)));
      list.append(row);
    });
  }

  function open() {
    visible = true;
    render();
    modal().classList.add('visible');
    DialogFocus.opened(modal(), Dom.byId('newPromptName'));
  }

  function close() {
    visible = false;
    modal().classList.remove('visible');
    DialogFocus.closed(modal());
  }

  function togglePromptModal() {
    if (!modal()) return;
    if (visible) close();
    else open();
  }

  function use(index) {
    const entry = templates()[index];
    if (!entry) return;
    // The input of the view in use: the classic one is hidden in the chat view.
    const input = Dom.byId(State.get('currentChatStyle') === 'chat' ? 'chatFeedback' : 'feedback');
    if (input) {
      input.value = entry.text ?? '';
      input.dispatchEvent(new Event('input', { bubbles: true }));
    }
    close();
    input?.focus();
  }

  async function remove(index) {
    const entries = templates();
    if (index < 0 || index >= entries.length) return;
    await Settings.save('prompt_templates', entries.filter((_, at) => at !== index));
    render();
  }

  async function add() {
    const nameInput = Dom.byId('newPromptName');
    const textInput = Dom.byId('newPromptText');
    const name = nameInput.value.trim();
    const text = textInput.value.trim();
    if (!name || !text) {
      alert(I18n.t('prompt_missing'));
      return;
    }
    await Settings.save('prompt_templates', [...templates(), { name, text }]);
    nameInput.value = '';
    textInput.value = '';
    render();
    nameInput.focus();
  }

  function install() {
    document.addEventListener('zelk:language', () => { if (visible) render(); });
    Dom.on('promptModalClose', 'click', togglePromptModal);
    Dom.on('addPromptBtn', 'click', add);
    ['newPromptName', 'newPromptText'].forEach((id) => Dom.on(id, 'keydown', (event) => {
      if (event.key === 'Enter' && !event.isComposing) {
        event.preventDefault();
        add();
      }
    }));
  }

  return { togglePromptModal, isOpen: () => visible, install };
})();
