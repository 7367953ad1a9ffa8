// Calling the user back when the agent delivers a report: the sound, the automatic reply's
// countdown and, while the page is out of sight, a system notification.
const Notifications = (() => {
  const TITLE = 'Corvane AI';
  const TAG = 'zelk-ai';
  const ICON = '/logo.png';
  const BODY_LENGTH = 100;
  const CLOSE_AFTER_MS = 8000;
  const supported = () => 'Notification' in window;
  let permission = 'default';

  function requestNotificationPermission() {
    if (!supported() || permission !== 'default') return;
    try {
      Promise.resolve(Notification.requestPermission())
        .then((answer) => { permission = answer; })
        .catch((error) => console.error('Notification permission failed:', error));
    } catch (error) {
      console.error('Notification permission failed:', error);
    }
  }

  function showBrowserNotification(title, body) {
    if (!supported() || permission !== 'granted') return;
    try {
      const notification = new Notification(title, { body, icon: ICON, tag: TAG, requireInteraction: false });
      notification.onclick = () => {
        window.focus();
        notification.close();
      };
      setTimeout(() => notification.close(), CLOSE_AFTER_MS);
    } catch (error) {
      console.error('Notification failed:', error);
    }
  }

  function onReport(msg) {
    Sounds.playNotificationSound();
    AutoSubmit.start();
    if (document.visibilityState === 'hidden' || document.hidden) {
      const summary = typeof msg.summary === 'string' ? msg.summary : '';
      showBrowserNotification(TITLE, summary ? summary.slice(0, BODY_LENGTH) : I18n.t('notify_default_body'));
    }
  }

  function install() {
    if (supported()) permission = Notification.permission || 'default';
    document.addEventListener('click', requestNotificationPermission, { once: true });
    PushChannel.on('new_session', onReport);
  }

  return { showBrowserNotification, requestNotificationPermission, install };
})();
