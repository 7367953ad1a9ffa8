// Start-up, once, in a fixed order. Network answers arrive later, in any order.
const Startup = (() => {
  const STATUS_POLL_MS = 2000;
  const SESSION_POLL_MS = 3000;

  function run() {
    I18n.install();
    Status.install();
    Views.install();
    Markdown.install();
    PushChannel.connect();
    Summary.showAtLoad();
    Summary.install();
    Composer.reset();
    Dom.byId('feedback')?.focus();
    Composer.install();
    Attachments.install();
    ImageViewer.install();
    Sidebar.install();
    SessionSearch.install();
    Sidebar.load();
    Status.showProjectPathFromServer();
    ChatList.install();
    PageHealth.install();
    Settings.install();
    AutoApprove.install();
    QuickReplies.install();
    HelpDialog.install();
    AutoSubmit.install();
    Notifications.install();
    ContextMenu.install();
    Zoom.install();
    Shortcuts.install();
    Settings.load();
    Status.poll();
    setInterval(Status.poll, STATUS_POLL_MS);
    setInterval(Status.pollCurrentSession, SESSION_POLL_MS);
  }

  return { run };
})();

Startup.run();
