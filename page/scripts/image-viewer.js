// Full-size view of an attached image.
const ImageViewer = (() => {
  let returnFocusTo = null;

  function open(attachment) {
    const modal = Dom.byId('imageModal');
    const picture = Dom.byId('imageModalImg');
    if (!modal || !picture) return;
    picture.src = Attachments.imageDataUrl(attachment);
    const name = Dom.byId('imageModalName');
    if (name) name.textContent = Attachments.displayName(attachment);
    returnFocusTo = document.activeElement;
    modal.classList.add('active');
    Dom.byId('imageModalClose')?.focus();
  }

  function close() {
    const modal = Dom.byId('imageModal');
    if (!modal?.classList.contains('active')) return;
    modal.classList.remove('active');
    returnFocusTo?.focus?.();
    returnFocusTo = null;
  }

  function install() {
    const modal = Dom.byId('imageModal');
    modal?.addEventListener('click', (event) => {
      if (event.target === modal) close();
    });
    Dom.on('imageModalClose', 'click', close);
    document.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') close();
    });
  }

  return { open, close, install };
})();
