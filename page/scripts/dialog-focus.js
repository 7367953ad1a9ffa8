// Focus for the page's own dialogs: opening moves it into the dialog, Tab and backdrop
// presses keep it inside, closing hands it back to where it was.
const DialogFocus = (() => {
  const openers = new Map();
  const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';

  function focusables(dialog) {
    return [...dialog.querySelectorAll(FOCUSABLE)].filter((element) => element.getClientRects().length > 0);
  }

  function keepTabInside(event) {
    if (event.key !== 'Tab') return;
    const list = focusables(event.currentTarget);
    if (list.length === 0) return;
    const first = list[0];
    const last = list[list.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  }

  function opened(dialog, target) {
    if (!openers.has(dialog)) openers.set(dialog, document.activeElement);
    if (!dialog.dataset.focusKept) {
      dialog.dataset.focusKept = 'true';
      dialog.addEventListener('keydown', keepTabInside);
      // A press on the backdrop would otherwise move focus out to the page behind.
      dialog.addEventListener('mousedown', (event) => { if (event.target === dialog) event.preventDefault(); });
    }
    (target || focusables(dialog)[0])?.focus();
  }

  function closed(dialog) {
    const opener = openers.get(dialog);
    openers.delete(dialog);
    // Only a focus still inside the dialog (or lost to the page) is handed back.
    const active = document.activeElement;
    if (opener && opener.isConnected && (!active || active === document.body || dialog.contains(active))) opener.focus();
  }

  return { opened, closed };
})();
