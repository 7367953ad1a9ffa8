// The page's own context menu for text inputs and chat bubbles: cut, copy, paste and
// select all. Elsewhere the browser's own menu shows.
const ContextMenu = (() => {
  const INPUT_MENU_HEIGHT = 180;
  const BUBBLE_MENU_HEIGHT = 140;
  const MENU_WIDTH = 160;
  let menu = null;
  let target = null;

  const INPUT_ITEMS = [['✂️', 'ctx_cut', 'cut', true], ['📋', 'ctx_copy', 'copy', true], ['📌', 'ctx_paste', 'paste', false],
    null, ['☰', 'ctx_select_all', 'selectAllInput', false]];
  const BUBBLE_ITEMS = [['📋', 'ctx_copy', 'copy', true], null, ['☰', 'ctx_select_all', 'selectAll', false]];

  function hideCtxMenu() {
    menu?.classList.remove('show');
  }

  function isTextInput(element) {
    return element instanceof HTMLTextAreaElement || (element instanceof HTMLInputElement && element.type === 'text');
  }

  function build(items, hasSelection) {
    menu.replaceChildren();
    items.forEach((item) => {
      if (!item) {
        menu.append(Object.assign(document.createElement('div'), { className: 'ctx-menu-sep', role: 'separator' }));
        return;
      }
      const [glyph, key, action, needsSelection] = item;
      const entry = document.createElement('div');
      entry.className = 'ctx-menu-item';
      entry.dataset.action = action;
      entry.setAttribute('role', 'menuitem');
      entry.tabIndex = -1;
      const disabled = needsSelection && !hasSelection;
      entry.classList.toggle('disabled', disabled);
      entry.setAttribute('aria-disabled', String(disabled));
      const icon = Object.assign(document.createElement('span'), { className: 'ctx-icon', textContent: glyph });
      icon.setAttribute('aria-hidden', 'true');
      entry.append(icon, I18n.label(document.createElement('span'), key));
      menu.append(entry);
    });
  }

  function show(event, bottomReserve) {
    menu.style.left = `${Math.min(event.clientX, window.innerWidth - MENU_WIDTH)}px`;
    menu.style.top = `${Math.min(event.clientY, window.innerHeight - bottomReserve)}px`;
    menu.classList.add('show');
  }

  function onContextMenu(event) {
    const element = event.target;
    if (isTextInput(element)) {
      event.preventDefault();
      target = element;
      build(INPUT_ITEMS, element.selectionStart !== element.selectionEnd);
      show(event, INPUT_MENU_HEIGHT);
    } else if (element instanceof Element && element.closest('.chat-bubble')) {
      event.preventDefault();
      target = null;
      build(BUBBLE_ITEMS, window.getSelection().toString().trim() !== '');
      show(event, BUBBLE_MENU_HEIGHT);
    } else {
      hideCtxMenu();
    }
  }

  function writeClipboard(text) {
    if (!text) return;
    if (navigator.clipboard?.writeText) {
      navigator.clipboard.writeText(text).catch(() => {});
      return;
    }
    const scratch = Object.assign(document.createElement('textarea'), { value: text });
    scratch.style.cssText = 'position:fixed;left:-9999px;top:0;';
    document.body.append(scratch);
    scratch.select();
    try {
      document.execCommand('copy');
    } catch (error) {
      // A refused copy leaves the clipboard as it was.
    }
    scratch.remove();
  }

  function selectedPart(input) {
    return input.value.slice(input.selectionStart, input.selectionEnd);
  }

  function replaceSelection(input, text) {
    const start = input.selectionStart;
    input.value = input.value.slice(0, start) + text + input.value.slice(input.selectionEnd);
    input.selectionStart = input.selectionEnd = start + text.length;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }

  async function paste(input) {
    if (!navigator.clipboard?.readText) return;
    try {
      const text = await navigator.clipboard.readText();
      if (!text) return;
      replaceSelection(input, text);
      input.focus();
    } catch (error) {
      // A refused read changes nothing.
    }
  }

  function selectAllBubbles() {
    const contents = document.querySelectorAll('.chat-bubble .summary-markdown');
    if (contents.length === 0) return;
    const range = document.createRange();
    range.setStartBefore(contents[0].firstChild || contents[0]);
    range.setEndAfter(contents[contents.length - 1].lastChild || contents[contents.length - 1]);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }

  const ACTIONS = {
    copy: () => writeClipboard(target ? selectedPart(target) : window.getSelection().toString()),
    cut: () => {
      if (!target) return;
      writeClipboard(selectedPart(target));
      replaceSelection(target, '');
    },
    paste: () => target && paste(target),
    selectAllInput: () => {
      if (!target) return;
      target.focus();
      target.select();
    },
    selectAll: selectAllBubbles,
  };

  function onMenuClick(event) {
    const item = event.target.closest('.ctx-menu-item');
    if (!item || item.classList.contains('disabled')) return;
    ACTIONS[item.dataset.action]?.();
    hideCtxMenu();
  }

  function install() {
    menu = document.createElement('div');
    menu.id = 'customCtxMenu';
    menu.className = 'ctx-menu';
    menu.setAttribute('role', 'menu');
    I18n.label(menu, 'label_text_menu', { attrs: 'aria-label' });
    // Keeps the input's selection and focus while the pointer presses an item.
    menu.addEventListener('mousedown', (event) => event.preventDefault());
    menu.addEventListener('click', onMenuClick);
    document.body.append(menu);
    document.addEventListener('contextmenu', onContextMenu);
    document.addEventListener('click', (event) => { if (!menu.contains(event.target)) hideCtxMenu(); });
    document.addEventListener('scroll', hideCtxMenu, true);
  }

  return { hideCtxMenu, isOpen: () => Boolean(menu?.classList.contains('show')), install };
})();
