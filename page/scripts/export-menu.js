// The floating menu of export formats and the export itself: the page builds the file's
// content and the web service asks where to save it.
const ExportMenu = (() => {
  const MENU_WIDTH_RESERVE = 160;
  const MENU_HEIGHT_RESERVE = 80;
  // The click that opened the menu must not close it again.
  const CLOSE_LISTENER_DELAY_MS = 100;
  const FORMATS = [['pdf', 'export_pdf'], ['html', 'export_html'], ['txt', 'export_txt']];
  let openMenu = null;
  let opener = null;

  function close({ returnFocus = false } = {}) {
    openMenu?.remove();
    openMenu = null;
    if (returnFocus) opener?.focus?.();
  }

  // Arrows move between the items, Escape closes, Tab leaves.
  function onKey(event) {
    const items = [...openMenu.querySelectorAll('.export-menu-item')];
    const at = items.indexOf(document.activeElement);
    const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 };
    if (event.key in moves) {
      event.preventDefault();
      items[(moves[event.key] + items.length) % items.length].focus();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close({ returnFocus: true });
    } else if (event.key === 'Tab') {
      close();
    }
  }

  function showExportMenu(event, sessionId) {
    event.stopPropagation();
    close();
    opener = event.currentTarget;
    const menu = document.createElement('div');
    menu.className = 'export-menu';
    menu.setAttribute('role', 'menu');
    I18n.label(menu, 'tip_export', { attrs: 'aria-label' });
    FORMATS.forEach(([format, key]) => {
      const item = document.createElement('button');
      item.type = 'button';
      item.className = 'export-menu-item';
      item.setAttribute('role', 'menuitem');
      I18n.label(item, key);
      item.addEventListener('click', () => {
        close();
        exportSession(sessionId, format);
      });
      menu.appendChild(item);
    });
    // A click from the keyboard carries no pointer position.
    const x = event.clientX || 100;
    const y = event.clientY || 100;
    menu.style.left = `${Math.min(x, window.innerWidth - MENU_WIDTH_RESERVE)}px`;
    menu.style.top = `${Math.min(y, window.innerHeight - MENU_HEIGHT_RESERVE)}px`;
    menu.addEventListener('keydown', onKey);
    document.body.appendChild(menu);
    openMenu = menu;
    if (event.detail === 0) menu.querySelector('.export-menu-item').focus();
    setTimeout(() => {
      document.addEventListener('click', () => { if (openMenu === menu) close(); }, { once: true });
    }, CLOSE_LISTENER_DELAY_MS);
  }

  async function exportSession(sessionId, format) {
    try {
      const answer = await fetch(SessionList.sessionUrl(sessionId));
      if (!answer.ok) {
        window.alert(I18n.t('alert_export_fetch_failed'));
        return;
      }
      const session = await answer.json();
      const messages = Array.isArray(session.messages) ? session.messages : [];
      if (messages.length === 0) {
        window.alert(I18n.t('alert_export_empty'));
        return;
      }
      const title = Titles.forExport(session);
      const content = format === 'txt' ? ExportContent.generateExportTXT(title, messages, session)
        : ExportContent.generateExportHTML(title, messages, session);
      const response = await fetch('/api/export', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ format, content, title, language: State.get('currentLang') }),
      });
      const reply = await response.json();
      if (reply && reply.success === true) {
        ExportToast.showExportToast(I18n.t('toast_exported', { path: reply.path }));
      } else if (!reply || reply.error !== 'cancelled') {
        window.alert(I18n.t('alert_export_failed', { error: reply?.error || I18n.t('error_unknown') }));
      }
    } catch (error) {
      window.alert(I18n.t('alert_export_failed', { error: error.message }));
    }
  }

  return { showExportMenu, exportSession };
})();
