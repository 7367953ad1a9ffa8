// Tabs, the classic/chat style switch and the classic layout switch. Applying a style or
// layout from the stored settings never stores it again; only the user's own change is sent.
const Views = (() => {
  function switchTab(tabName) {
    document.querySelectorAll('.tab-button').forEach((button) => {
      button.classList.toggle('active', button.getAttribute('data-tab') === tabName);
    });
    document.querySelectorAll('.tab-content').forEach((tab) => tab.classList.remove('active'));
    Dom.byId(`tab-${tabName}`)?.classList.add('active');
  }

  function showBothClassicSections() {
    document.querySelectorAll('.combined-section').forEach((section) => Dom.setShown(section, true));
  }

  function applyChatStyle(style) {
    State.set('currentChatStyle', style);
    const select = Dom.byId('setting-chat_style');
    if (select) select.value = style;
    const chat = style === 'chat';
    Dom.byId('classicView')?.classList.toggle('hidden', chat);
    Dom.byId('chatView')?.classList.toggle('active', chat);
    document.body.classList.toggle('chat-mode', chat);
    switchTab('combined');
    // The reload empties the list first and, in standby, shows the waiting report alone.
    if (chat) ChatList.render();
    else showBothClassicSections();
  }

  function chooseChatStyle(style) {
    applyChatStyle(style);
    Settings.save('chat_style', style);
  }

  function applyLayoutMode(mode) {
    document.body.classList.remove('layout-combined-horizontal', 'layout-combined-vertical');
    document.body.classList.add(`layout-${mode}`);
    const workspace = Dom.byId('tab-combined');
    if (workspace) {
      workspace.classList.remove('combined-horizontal', 'combined-vertical');
      workspace.classList.add(mode, 'active');
    }
    showBothClassicSections();
  }

  // The logo is optional in the storage directory; without it no broken image shows.
  // Its load may have failed before this script ran, hence the check at install.
  function hideMissingLogos() {
    document.querySelectorAll('img[data-logo]').forEach((logo) => {
      const hide = () => logo.classList.add('logo-missing');
      if (logo.complete && logo.naturalWidth === 0) hide();
      else logo.addEventListener('error', hide);
    });
  }

  function install() {
    hideMissingLogos();
    document.querySelectorAll('.tab-button[data-tab]').forEach((button) => {
      button.addEventListener('click', () => switchTab(button.getAttribute('data-tab')));
    });
    document.querySelectorAll('[data-opens-tab]').forEach((button) => {
      button.addEventListener('click', () => switchTab(button.getAttribute('data-opens-tab')));
    });
    const select = Dom.byId('setting-chat_style');
    select?.addEventListener('change', () => chooseChatStyle(select.value));
  }

  return { switchTab, applyChatStyle, chooseChatStyle, applyLayoutMode, install };
})();
