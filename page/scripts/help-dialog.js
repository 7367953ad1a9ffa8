// The keyboard shortcut help dialog.
const HelpDialog = (() => {
  const ROWS = [
    ['help_submit', 'Ctrl+Enter'],
    ['help_paste_image', 'Ctrl+V'],
    ['help_new_chat', 'Ctrl+Shift+N'],
    ['help_history', 'Ctrl+H'],
    ['help_quick_reply', 'Ctrl+T'],
    ['help_shortcuts', 'Ctrl+/'],
  ];
  let visible = false;

  function modal() {
    return Dom.byId('shortcutsModal');
  }

  function toggleShortcutsModal() {
    const dialog = modal();
    if (!dialog) return;
    visible = !visible;
    dialog.classList.toggle('visible', visible);
    if (visible) DialogFocus.opened(dialog, Dom.byId('shortcutsModalClose'));
    else DialogFocus.closed(dialog);
  }

  function install() {
    const list = Dom.byId('shortcutsList');
    ROWS.forEach(([key, keys]) => {
      const row = document.createElement('div');
      row.className = 'shortcut-row';
      const label = I18n.label(document.createElement('span'), key);
      const cap = Object.assign(document.createElement('kbd'), { className: 'shortcut-key', textContent: keys });
      row.append(label, cap);
      list?.append(row);
    });
    Dom.on('shortcutsModalClose', 'click', toggleShortcutsModal);
  }

  return { toggleShortcutsModal, isOpen: () => visible, install };
})();
