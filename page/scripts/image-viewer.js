// Full-size view of an attached image.
const ImageViewer = (() => {
  function open(attachment) {
    const modal = Dom.byId('imageModal');
    const picture = Dom.byId('imageModalImg');
    if (!modal || !picture) return;
    picture.src = Attachments.imageDataUrl(attachment);
    const name = Dom.byId('imageModalName');
    if (name) name.textContent = attachment.name || 'image';
    modal.classList.add('active');
  }

  function close() {
    Dom.byId('imageModal')?.classList.remove('active');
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
