// The countdown of the server's limit on the wait for a reply, in the window's corner.
const SessionCountdown = (() => {
  const TICK_MS = 1000;
  let timer = null;
  let remaining = 0;

  function display() {
    let element = Dom.byId('sessionCountdown');
    if (!element) {
      element = document.createElement('div');
      element.id = 'sessionCountdown';
      element.className = 'session-countdown';
      element.setAttribute('role', 'timer');
      document.body.append(element);
    }
    return element;
  }

  function tick() {
    const element = display();
    if (remaining <= 0) {
      element.classList.add('expired');
      element.textContent = I18n.t('countdown_expired');
      timer = null;
      return;
    }
    const seconds = String(remaining % 60).padStart(2, '0');
    element.textContent = `${I18n.t('countdown_running')}${Math.floor(remaining / 60)}:${seconds}`;
    remaining -= 1;
    timer = setTimeout(tick, TICK_MS);
  }

  function start(totalSeconds) {
    stop();
    const element = display();
    element.classList.remove('expired');
    element.style.display = 'block';
    remaining = totalSeconds;
    tick();
  }

  function stop() {
    clearTimeout(timer);
    timer = null;
    const element = Dom.byId('sessionCountdown');
    if (element) element.style.display = 'none';
  }

  return { start, stop };
})();
