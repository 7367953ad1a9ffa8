// The short notice that an export was written, and where.
const ExportToast = (() => {
  const SHOWN_MS = 4000;
  const FADE_MS = 500;

  function showExportToast(msg) {
    const toast = document.createElement('div');
    toast.className = 'export-toast';
    toast.setAttribute('role', 'status');
    toast.textContent = msg;
    document.body.appendChild(toast);
    setTimeout(() => {
      toast.classList.add('fading');
      setTimeout(() => toast.remove(), FADE_MS);
    }, SHOWN_MS);
    return toast;
  }

  return { showExportToast };
})();
