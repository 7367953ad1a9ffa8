// Start-up, once, in a fixed order. Network answers arrive later, in any order.
const STATUS_POLL_MS = 2000;
const SESSION_POLL_MS = 3000;
const WATCHDOG_MS = 5000;

(function startPage() {
  document.addEventListener('click', closeLangPanelOnOutsideClick);
  document.addEventListener('click', handleCodeCopyClick);
  connectWebSocket();
  showCurrentSessionContent();
  byId('feedback')?.focus();
  installComposerListeners();
  installAttachmentListeners();
  installImageViewerListeners();
  loadSessions();
  showProjectPathFromServer();
  watchChatMessagesForForeignClearing();
  document.addEventListener('visibilitychange', repaintOnReturn);
  byId('chatMessages')?.addEventListener('scroll', updateChatScrollButtons);
  loadSettings();
  updateConnectionStatus();
  setInterval(updateConnectionStatus, STATUS_POLL_MS);
  setInterval(pollCurrentSession, SESSION_POLL_MS);
  setInterval(watchdogTick, WATCHDOG_MS);
})();
