// Images and files attached to the reply being written, shared by both composers.
const Attachments = (() => {
  const ACCEPTED_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/bmp', 'image/webp'];
  const MIB = 1048576;
  const MAX_FILE_SIZE_MB = 50;
  const SCALED_IMAGE_QUALITY = 0.9;
  // The image limits follow the settings once they arrive.
  const limits = { maxImages: ServerDefaults.max_images, maxImageSizeMb: ServerDefaults.max_image_size_mb };
  // What the reply being written carries: ImageAttachment and FileAttachment records.
  const held = { images: [], files: [] };
  const FILE_ICONS = [
    ['📄', ['pdf']],
    ['📝', ['doc', 'docx', 'rtf']],
    ['📃', ['txt', 'md']],
    ['📊', ['xls', 'xlsx', 'csv', 'tsv', 'ppt', 'pptx']],
    ['📦', ['zip', 'rar', '7z', 'tar', 'gz']],
    ['💻', ['json', 'xml', 'yaml', 'yml', 'py', 'js', 'ts', 'html', 'css', 'java', 'c', 'cpp', 'cs', 'go', 'rs', 'rb', 'php', 'swift', 'kt']],
    ['🎵', ['mp3', 'wav']],
    ['🎬', ['mp4', 'avi', 'mov']],
    ['🖼️', ['png', 'jpg', 'jpeg', 'gif', 'bmp', 'webp', 'svg']],
  ];
  let imagesBeingRead = 0;

  function getFileIcon(filename) {
    const name = String(filename ?? '');
    const extension = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
    const match = FILE_ICONS.find(([, extensions]) => extensions.includes(extension));
    return match ? match[0] : '📎';
  }

  function formatFileSize(bytes) {
    if (bytes < 1024) return `${bytes} B`;
    if (bytes < MIB) return `${(bytes / 1024).toFixed(1)} KB`;
    return `${(bytes / MIB).toFixed(1)} MB`;
  }

  function base64OfDataUrl(dataUrl) {
    return dataUrl.slice(dataUrl.indexOf(',') + 1);
  }

  function readAsDataUrl(file) {
    return new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(file);
    });
  }

  function decodeImage(dataUrl) {
    return new Promise((resolve, reject) => {
      const picture = new Image();
      picture.onload = () => resolve(picture);
      picture.onerror = () => reject(new Error('image could not be decoded'));
      picture.src = dataUrl;
    });
  }

  function imageDataUrl(attachment) {
    return `data:${attachment.mimeType};base64,${attachment.data}`;
  }

  function processAllFiles(files) {
    Array.from(files || []).forEach((file) => {
      if ((file.type || '').startsWith('image/')) processFiles([file]);
      else addUploadedFile(file);
    });
  }

  function processFiles(files) {
    for (const file of Array.from(files)) {
      if (held.images.length + imagesBeingRead >= limits.maxImages) {
        alert(I18n.t('alert_max_images', { n: limits.maxImages }));
        return;
      }
      if (!ACCEPTED_TYPES.includes(file.type)) {
        alert(I18n.t('alert_unsupported', { name: file.name }));
        continue;
      }
      if (file.size > limits.maxImageSizeMb * MIB) {
        alert(I18n.t('alert_image_too_big', { name: file.name, n: limits.maxImageSizeMb }));
        continue;
      }
      imagesBeingRead += 1;
      resizeImageIfNeeded(file, (attachment) => {
        imagesBeingRead -= 1;
        if (!attachment) return;
        held.images.push(attachment);
        renderPreviews();
      });
    }
  }

  // Calls back once: with the attachment, or with null when the file cannot be read.
  async function resizeImageIfNeeded(file, callback) {
    const name = file.name || `paste_${Date.now()}.png`;
    const limit = Number(State.get('currentSettings').image_size_limit) || 0;
    let attachment = null;
    try {
      const dataUrl = await readAsDataUrl(file);
      attachment = { data: base64OfDataUrl(dataUrl), mimeType: file.type, name };
      if (limit > 0) {
        const picture = await decodeImage(dataUrl);
        const width = picture.naturalWidth;
        const height = picture.naturalHeight;
        if (width > limit || height > limit) {
          const ratio = Math.min(limit / width, limit / height);
          const canvas = document.createElement('canvas');
          canvas.width = Math.round(width * ratio);
          canvas.height = Math.round(height * ratio);
          canvas.getContext('2d').drawImage(picture, 0, 0, canvas.width, canvas.height);
          const scaled = canvas.toDataURL(file.type || 'image/png', SCALED_IMAGE_QUALITY);
          const producedType = /^data:([^;,]+)/.exec(scaled)?.[1] || 'image/png';
          attachment = { data: base64OfDataUrl(scaled), mimeType: producedType, name };
        }
      }
    } catch (error) {
      console.error('Image not added:', error);
      attachment = null;
    }
    callback(attachment);
  }

  async function addUploadedFile(file) {
    if (file.size > MAX_FILE_SIZE_MB * MIB) {
      alert(I18n.t('alert_file_too_big', { name: file.name, n: MAX_FILE_SIZE_MB }));
      return;
    }
    try {
      const dataUrl = await readAsDataUrl(file);
      held.files.push({
        name: file.name,
        data: base64OfDataUrl(dataUrl),
        mimeType: file.type || 'application/octet-stream',
        size: file.size,
      });
    } catch (error) {
      console.error('File not added:', error);
      return;
    }
    renderFileChips();
  }

  function removeUploadedFile(index) {
    held.files.splice(index, 1);
    renderFileChips();
  }

  function removeImage(attachment) {
    const index = held.images.indexOf(attachment);
    if (index >= 0) held.images.splice(index, 1);
    renderPreviews();
  }

  function removeButton(className, onRemove) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = className;
    button.textContent = '×';
    I18n.label(button, 'btn_remove', { attrs: 'title aria-label' });
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      onRemove();
    });
    return button;
  }

  function displayName(attachment) {
    return attachment.name || I18n.t('image_unnamed');
  }

  function thumbnail(attachment) {
    // A button, so that the full view opens from the keyboard too.
    const opener = document.createElement('button');
    opener.type = 'button';
    opener.className = 'thumbnail-btn';
    I18n.label(opener, 'tip_enlarge', { vars: { name: displayName(attachment) }, attrs: 'title aria-label' });
    const picture = document.createElement('img');
    picture.src = imageDataUrl(attachment);
    picture.alt = '';
    opener.appendChild(picture);
    opener.addEventListener('click', () => ImageViewer.open(attachment));
    return opener;
  }

  function renderPreviews() {
    const container = Dom.byId('previewContainer');
    if (container) {
      container.textContent = '';
      held.images.forEach((attachment) => {
        const item = document.createElement('div');
        item.className = 'image-preview-item';
        item.append(thumbnail(attachment), removeButton('remove-btn', () => removeImage(attachment)));
        container.appendChild(item);
      });
    }
    const count = Dom.byId('imageCount');
    if (count && held.images.length) I18n.label(count, 'images_added', { vars: { n: held.images.length } });
    else if (count) {
      count.removeAttribute('data-i18n');
      count.textContent = '';
    }
    renderChatStrip();
  }

  function fileChip(file, index) {
    const chip = document.createElement('div');
    chip.className = 'chat-file-chip';
    const icon = document.createElement('span');
    icon.className = 'file-icon';
    icon.textContent = getFileIcon(file.name);
    const name = document.createElement('span');
    name.className = 'file-name';
    name.textContent = file.name;
    name.title = file.name;
    const size = document.createElement('span');
    size.className = 'file-size';
    size.textContent = `(${formatFileSize(file.size)})`;
    chip.append(icon, name, size, removeButton('file-remove', () => removeUploadedFile(index)));
    return chip;
  }

  function imageChip(attachment) {
    const chip = document.createElement('div');
    chip.className = 'chat-file-chip chat-img-chip';
    const name = document.createElement('span');
    name.className = 'file-name';
    name.textContent = displayName(attachment);
    chip.append(thumbnail(attachment), name, removeButton('file-remove', () => removeImage(attachment)));
    return chip;
  }

  function renderChatStrip() {
    const strip = Dom.byId('chatFilePreview');
    if (!strip) return;
    strip.textContent = '';
    held.files.forEach((file, index) => strip.appendChild(fileChip(file, index)));
    held.images.forEach((attachment) => strip.appendChild(imageChip(attachment)));
    Dom.setShown(strip, strip.children.length > 0, 'flex');
  }

  function renderFileChips() {
    const strip = Dom.byId('classicFilePreview');
    if (strip) {
      strip.textContent = '';
      held.files.forEach((file, index) => strip.appendChild(fileChip(file, index)));
    }
    renderChatStrip();
  }

  function handlePaste(event) {
    const files = Array.from(event.clipboardData?.items || [])
      .filter((item) => item.kind === 'file')
      .map((item) => item.getAsFile())
      .filter(Boolean);
    if (files.length > 0) {
      event.preventDefault();
      processAllFiles(files);
    } else if (DesktopBridge.api()) {
      pasteClipboardImages();
    }
  }

  // The desktop window's engine gives a paste event no clipboard image (no file items, no
  // types), but lets the clipboard API read it while that paste lasts. Text pastes as usual.
  async function pasteClipboardImages() {
    if (!navigator.clipboard?.read) return;
    try {
      const images = [];
      for (const item of await navigator.clipboard.read()) {
        const type = ACCEPTED_TYPES.find((accepted) => item.types.includes(accepted));
        if (type) images.push(new File([await item.getType(type)], `paste_${Date.now()}.${type.slice(6)}`, { type }));
      }
      if (images.length > 0) processFiles(images);
    } catch (error) {
      console.error('Clipboard image not read:', error);
    }
  }

  function takeChosenFiles(input) {
    processAllFiles(input.files);
    input.value = '';
  }

  function isEmpty() {
    return held.images.length === 0 && held.files.length === 0;
  }

  function clear() {
    held.images = [];
    held.files = [];
    renderPreviews();
    renderFileChips();
  }

  function install() {
    document.addEventListener('paste', handlePaste);
    ['fileInput', 'chatFileInput'].forEach((id) => {
      const input = Dom.byId(id);
      input?.addEventListener('change', () => takeChosenFiles(input));
    });
    document.querySelectorAll('[data-opens-picker]').forEach((button) => {
      button.addEventListener('click', () => Dom.byId(button.getAttribute('data-opens-picker'))?.click());
    });
    const uploadArea = Dom.byId('uploadArea');
    if (uploadArea) {
      uploadArea.addEventListener('dragover', (event) => {
        event.preventDefault();
        uploadArea.classList.add('dragover');
      });
      uploadArea.addEventListener('dragleave', () => uploadArea.classList.remove('dragover'));
      uploadArea.addEventListener('drop', (event) => {
        event.preventDefault();
        uploadArea.classList.remove('dragover');
        processAllFiles(event.dataTransfer?.files);
      });
    }
    const chatView = Dom.byId('chatView');
    chatView?.addEventListener('dragover', (event) => event.preventDefault());
    chatView?.addEventListener('drop', (event) => {
      event.preventDefault();
      processAllFiles(event.dataTransfer?.files);
    });
    // A file dropped anywhere else would make the browser open it in place of the page.
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => event.preventDefault());
  }

  return {
    limits, held, processAllFiles, renderPreviews, getFileIcon, formatFileSize, imageDataUrl, displayName, isEmpty, clear,
    install,
  };
})();
