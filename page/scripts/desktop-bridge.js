// The desktop window hands the page its script object as window.zelkDesk; in a plain
// browser tab there is none. Its operations answer with promises of booleans. A window
// that the program shows at each report offers hide(); one that only the page can bring
// back offers show() instead.
const DesktopBridge = {
  api() {
    const api = window.zelkDesk;
    return api && typeof api === 'object' ? api : null;
  },

  // The tuck-away waiting to happen after a reply.
  pendingTuckAway: null,

  // Tucks the window away after `delayMs`, unless a new report arrives first.
  tuckAwayAfter(delayMs) {
    clearTimeout(DesktopBridge.pendingTuckAway);
    DesktopBridge.pendingTuckAway = setTimeout(() => {
      DesktopBridge.pendingTuckAway = null;
      DesktopBridge.tuckAway().catch((error) => console.error('Window not hidden:', error));
    }, delayMs);
  },

  // Hides the desktop window, or minimises it when hiding is not offered.
  async tuckAway() {
    const api = DesktopBridge.api();
    if (!api) return false;
    if (typeof api.hide === 'function') return Boolean(await api.hide());
    if (typeof api.minimize === 'function') return Boolean(await api.minimize());
    return false;
  },

  // Asked by the window before it gives up a page hidden for long: a reply being written
  // (text or attachments) keeps the page.
  holdsDraft() {
    const typed = ['feedback', 'chatFeedback'].some((id) => (Dom.byId(id)?.value || '').trim() !== '');
    return typed || !Attachments.isEmpty();
  },

  // A new report: a tuck-away still waiting would hide it, so it is dropped, and a window
  // that only the page can bring back is brought back.
  async reportArrived() {
    clearTimeout(DesktopBridge.pendingTuckAway);
    DesktopBridge.pendingTuckAway = null;
    const api = DesktopBridge.api();
    if (!api || typeof api.show !== 'function') return false;
    return Boolean(await api.show());
  },
};
