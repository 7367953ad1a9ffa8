// Keeps the page alive in an embedded web view: a watchdog that reloads the page when
// its essential regions are gone, and a repaint when the window comes back.
const PageHealth = (() => {
  const WATCHDOG_MS = 5000;
  const MISSES_BEFORE_RELOAD = 3;
  let misses = 0;

  function watchdogTick() {
    if (document.hidden) {
      misses = 0;
      return;
    }
    if (Dom.byId('topStatusIndicator') && Dom.byId('chatView')) {
      misses = 0;
      return;
    }
    misses += 1;
    if (misses >= MISSES_BEFORE_RELOAD) {
      misses = 0;
      location.reload();
    }
  }

  // Some embedded engines bring a minimised page back blank until forced to repaint.
  function repaintOnReturn() {
    if (document.hidden) return;
    requestAnimationFrame(() => {
      document.body.style.transform = 'translateZ(0)';
      requestAnimationFrame(() => { document.body.style.transform = ''; });
    });
    setTimeout(() => {
      const display = document.body.style.display;
      document.body.style.display = 'none';
      void document.body.offsetHeight;
      document.body.style.display = display;
      window.dispatchEvent(new Event('resize'));
    }, 150);
    setTimeout(() => {
      if (!PushChannel.isOpen()) PushChannel.connect();
    }, 300);
  }

  function install() {
    document.addEventListener('visibilitychange', repaintOnReturn);
    setInterval(watchdogTick, WATCHDOG_MS);
  }

  return { watchdogTick, install };
})();
