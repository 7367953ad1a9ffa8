// The desktop window hands the page its script object as window.zelkDesk; in a plain
// browser tab there is none. Its operations answer with promises of booleans.
const DesktopBridge = {
  api() {
    const api = window.zelkDesk;
    return api && typeof api === 'object' ? api : null;
  },

  // Hides the desktop window, or minimises it when hiding is not offered.
  async tuckAway() {
    const api = DesktopBridge.api();
    if (!api) return false;
    if (typeof api.hide === 'function') return Boolean(await api.hide());
    if (typeof api.minimize === 'function') return Boolean(await api.minimize());
    return false;
  },
};
