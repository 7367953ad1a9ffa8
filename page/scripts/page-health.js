// Keeps the page alive in an embedded web view: a watchdog that reloads the page when
// its essential regions are gone, and a repaint when the window comes back.
const WATCHDOG_MISSES_BEFORE_RELOAD = 3;
let watchdogMisses = 0;

function watchdogTick() {
  if (document.hidden) {
    watchdogMisses = 0;
    return;
  }
  if (byId('topStatusIndicator') && byId('chatView')) {
    watchdogMisses = 0;
    return;
  }
  watchdogMisses += 1;
  if (watchdogMisses >= WATCHDOG_MISSES_BEFORE_RELOAD) {
    watchdogMisses = 0;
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
    if (!wsConnection || wsConnection.readyState !== WebSocket.OPEN) connectWebSocket();
  }, 300);
}
