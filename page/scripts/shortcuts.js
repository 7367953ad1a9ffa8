// Page-wide keys: browser keys that make no sense in a desktop window are blocked, the
// dialogs open from the keyboard, and Escape closes whatever is open.
const Shortcuts = (() => {
  const BLOCKED_WITH_CTRL = ['r', 'p', 'g', 'f'];

  function inTextField() {
    const active = document.activeElement;
    return active instanceof HTMLTextAreaElement || active instanceof HTMLInputElement;
  }

  function selectChatMessages() {
    const list = Dom.byId('chatMessages');
    if (!list) return;
    const range = document.createRange();
    range.selectNodeContents(list);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }

  function closeAll() {
    if (HelpDialog.isOpen()) HelpDialog.toggleShortcutsModal();
    if (QuickReplies.isOpen()) QuickReplies.togglePromptModal();
    HistoryPanel.close();
    ContextMenu.hideCtxMenu();
    const selection = window.getSelection();
    if (selection && !selection.isCollapsed) selection.removeAllRanges();
  }

  function onKeyDown(event) {
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    const ctrl = event.ctrlKey;
    const shift = event.shiftKey;
    if (key === 'F5' || (ctrl && !shift && BLOCKED_WITH_CTRL.includes(key))) {
      event.preventDefault();
      return;
    }
    if (ctrl && !shift && !event.altKey && key === 'a' && !inTextField()) {
      event.preventDefault();
      selectChatMessages();
    } else if (ctrl && !shift && key === 'h') {
      event.preventDefault();
      HistoryPanel.toggleHistoryPanel();
    } else if (ctrl && !shift && key === 't') {
      event.preventDefault();
      QuickReplies.togglePromptModal();
    } else if (ctrl && shift && key === 'n') {
      event.preventDefault();
      Sidebar.startNewChat();
    } else if (ctrl && key === '/') {
      event.preventDefault();
      HelpDialog.toggleShortcutsModal();
    } else if (key === 'Escape') {
      closeAll();
    }
  }

  function install() {
    document.addEventListener('keydown', onKeyDown);
  }

  return { install };
})();
