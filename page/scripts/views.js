// Tabs, the classic/chat style switch and the classic layout switch.
function switchTab(tabName) {
  document.querySelectorAll('.tab-button').forEach((button) => {
    button.classList.toggle('active', button.getAttribute('data-tab') === tabName);
  });
  document.querySelectorAll('.tab-content').forEach((tab) => tab.classList.remove('active'));
  const tab = byId(`tab-${tabName}`);
  if (tab) tab.classList.add('active');
}

function switchTabFromChat(tabName) {
  switchTab(tabName);
}

function showBothClassicSections() {
  document.querySelectorAll('.combined-section').forEach((section) => setShown(section, true));
}

function setChatStyle(style) {
  currentChatStyle = style;
  const select = byId('setting-chat_style');
  if (select) select.value = style;
  const classicView = byId('classicView');
  const chatView = byId('chatView');
  if (style === 'chat') {
    classicView?.classList.add('hidden');
    chatView?.classList.add('active');
    document.body.classList.add('chat-mode');
    switchTab('combined');
    // The reload empties the list first and, in standby, shows the waiting report alone.
    renderChatMessages();
  } else {
    classicView?.classList.remove('hidden');
    chatView?.classList.remove('active');
    document.body.classList.remove('chat-mode');
    switchTab('combined');
    showBothClassicSections();
  }
  saveSetting('chat_style', style);
}

function setLayoutMode(mode) {
  document.body.classList.remove('layout-combined-horizontal', 'layout-combined-vertical');
  document.body.classList.add(`layout-${mode}`);
  const workspace = byId('tab-combined');
  if (workspace) {
    workspace.classList.remove('combined-horizontal', 'combined-vertical');
    workspace.classList.add(mode);
    workspace.classList.add('active');
  }
  showBothClassicSections();
  saveSetting('layout_mode', mode);
}
