// Zoom of the whole page, 50 % to 200 % in steps of 10, remembered in local storage.
// The controls show only for a moment after each change.
const Zoom = (() => {
  const STORAGE_KEY = 'corvane_zoom';
  const MIN = 50;
  const MAX = 200;
  const STEP = 10;
  const SHOWN_MS = 1500;
  let currentZoom = 100;
  let hideTimer = null;

  const clamp = (value) => Math.max(MIN, Math.min(MAX, value));

  function applyZoom() {
    document.body.style.zoom = String(currentZoom / 100);
    document.documentElement.style.setProperty('--page-zoom', String(currentZoom / 100));
    document.querySelectorAll('.zoom-level-text').forEach((text) => { text.textContent = `${currentZoom}%`; });
    try {
      localStorage.setItem(STORAGE_KEY, String(currentZoom));
    } catch (error) {
      // Without storage the zoom holds for this page only.
    }
  }

  function showZoomControl() {
    document.querySelectorAll('.zoom-control').forEach((control) => control.classList.add('visible'));
    clearTimeout(hideTimer);
    hideTimer = setTimeout(() => {
      document.querySelectorAll('.zoom-control').forEach((control) => control.classList.remove('visible'));
    }, SHOWN_MS);
  }

  function setZoom(value) {
    currentZoom = clamp(value);
    applyZoom();
    showZoomControl();
  }

  const zoomChange = (delta) => setZoom(currentZoom + delta);
  const zoomReset = () => setZoom(100);

  function onWheel(event) {
    if (!event.ctrlKey) return;
    event.preventDefault();
    zoomChange(event.deltaY < 0 ? STEP : -STEP);
  }

  function button(text, key, attrs, action) {
    const element = document.createElement('button');
    element.type = 'button';
    element.className = 'zoom-btn';
    element.textContent = text;
    I18n.label(element, key, { attrs });
    element.addEventListener('click', action);
    return element;
  }

  function buildControl(control) {
    const level = Object.assign(document.createElement('span'), { className: 'zoom-level-text', textContent: `${currentZoom}%` });
    level.setAttribute('aria-live', 'polite');
    // The reset button shows its word and has a longer tooltip.
    const reset = button('', 'zoom_reset_tip', 'title', zoomReset);
    reset.append(I18n.label(document.createElement('span'), 'zoom_reset'));
    control.setAttribute('role', 'group');
    I18n.label(control, 'label_zoom', { attrs: 'aria-label' });
    control.append(button('−', 'zoom_out', 'title aria-label', () => zoomChange(-STEP)), level,
      button('+', 'zoom_in', 'title aria-label', () => zoomChange(STEP)), reset);
  }

  function restore() {
    let stored = null;
    try {
      stored = localStorage.getItem(STORAGE_KEY);
    } catch (error) {
      return;
    }
    if (stored === null) return;
    currentZoom = parseInt(stored, 10) || 100;
    applyZoom();
  }

  function install() {
    document.querySelectorAll('.zoom-control').forEach(buildControl);
    document.addEventListener('wheel', onWheel, { passive: false });
    restore();
  }

  return { zoomChange, zoomReset, applyZoom, showZoomControl, current: () => currentZoom, install };
})();
