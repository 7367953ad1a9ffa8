// Full-size view of an attached image.
function openImageModal(img) {
  const modal = byId('imageModal');
  const picture = byId('imageModalImg');
  if (!modal || !picture) return;
  picture.src = imageDataUrl(img);
  const name = byId('imageModalName');
  if (name) name.textContent = img.name || 'image';
  modal.classList.add('active');
}

function closeImageModal() {
  byId('imageModal')?.classList.remove('active');
}

function installImageViewerListeners() {
  const modal = byId('imageModal');
  modal?.addEventListener('click', (event) => {
    if (event.target === modal) closeImageModal();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeImageModal();
  });
}
