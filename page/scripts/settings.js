// The page's copy of the stored settings, the settings tab's controls and how each setting
// takes effect. Loading applies the stored record and sends nothing back; a setting is
// sent only when the user changes it, and the answer (the validated record) replaces the copy.
const Settings = (() => {
  const SAVED_SHOWN_MS = 2000;
  const MODEL_NAME_IDS = ['modelNameDisplay', 'chatModelLabel', 'classicModelLabel'];
  let savedTimer = null;

  async function load() {
    try {
      State.set('currentSettings', await Dom.fetchJson('/api/settings'));
    } catch (error) {
      console.error('Failed to load settings:', error);
      return;
    }
    applyToControls();
    applyToPage();
  }

  function setChecked(id, checked) {
    const control = Dom.byId(id);
    if (control) control.checked = checked;
  }

  function showVolume(value) {
    const label = Dom.byId('volumeLabel');
    if (label) label.textContent = `${value}%`;
  }

  function applyToControls() {
    const settings = State.get('currentSettings');
    setChecked('setting-audio_notification_enabled', settings.audio_notification_enabled === true);
    const showModel = settings.show_model_name !== false;
    setChecked('setting-show_model_name', showModel);
    setChecked('autoCloseToggle', settings.auto_minimize_enabled !== false);
    const sound = Dom.byId('setting-audio_notification_sound');
    if (sound) sound.value = settings.audio_notification_sound || ServerDefaults.audio_notification_sound;
    const volume = settings.audio_notification_volume ?? ServerDefaults.audio_notification_volume;
    const range = Dom.byId('setting-audio_notification_volume');
    if (range) range.value = String(volume);
    showVolume(volume);
    showClientWaitLimit();
    applyModelVisibility(showModel);
    if (settings.layout_mode) Views.applyLayoutMode(settings.layout_mode);
    if (settings.chat_style) Views.applyChatStyle(settings.chat_style);
  }

  // The stored value, which the web service may have brought into its range.
  function showClientWaitLimit() {
    const input = Dom.byId('setting-client_wait_limit_seconds');
    if (input) input.value = String(State.get('currentSettings').client_wait_limit_seconds ?? ServerDefaults.client_wait_limit_seconds);
  }

  function selectTheme(colour) {
    const select = Dom.byId('setting-bg_color');
    if (!select) return;
    const options = [...select.options];
    select.selectedIndex = Math.max(0, options.findIndex((option) => option.value === colour));
  }

  function applyToPage() {
    const settings = State.get('currentSettings');
    if (settings.font_size) document.body.style.fontSize = `${settings.font_size}px`;
    if (settings.max_images) Attachments.limits.maxImages = settings.max_images;
    if (settings.max_image_size_mb) Attachments.limits.maxImageSizeMb = settings.max_image_size_mb;
    if (settings.bg_color) Theme.applyAutoContrast(settings.bg_color);
    Theme.applyBackgroundImage(settings.bg_image_data, settings.bg_image_opacity);
    selectTheme(settings.bg_color || ServerDefaults.bg_color);
    AutoApprove.read();
    document.body.classList.toggle('sidebar-collapsed', settings.sidebar_collapsed === true);
    Sidebar.showExpanded();
    if (I18n.isKnown(settings.language)) I18n.apply(settings.language);
  }

  // The model names are hidden by a body class as well, so that a name arriving later
  // stays hidden; the chat's top bar holds nothing else worth a row of its own.
  function applyModelVisibility(show) {
    document.body.classList.toggle('model-names-hidden', !show);
    MODEL_NAME_IDS.forEach((id) => Dom.setShown(Dom.byId(id), show));
    const label = Dom.byId('chatModelLabel');
    Dom.setShown(document.querySelector('.chat-top-bar'), show && Boolean(label?.textContent.trim()), 'flex');
  }

  function showSaved() {
    const message = Dom.byId('saveMsgBottom');
    if (!message) return;
    message.classList.add('shown');
    clearTimeout(savedTimer);
    savedTimer = setTimeout(() => message.classList.remove('shown'), SAVED_SHOWN_MS);
  }

  async function save(key, value) {
    try {
      State.set('currentSettings', await Dom.postJson('/api/settings', { [key]: value }));
    } catch (error) {
      console.error('Failed to save setting:', error);
      return;
    }
    applyToPage();
    showSaved();
  }

  function onControl(id, type, handler) {
    const control = Dom.byId(id);
    control?.addEventListener(type, () => handler(control));
  }

  function install() {
    onControl('setting-bg_color', 'change', (select) => save('bg_color', select.value));
    onControl('setting-show_model_name', 'change', (box) => {
      applyModelVisibility(box.checked);
      save('show_model_name', box.checked);
    });
    onControl('autoCloseToggle', 'change', (box) => save('auto_minimize_enabled', box.checked));
    onControl('setting-audio_notification_enabled', 'change', (box) => save('audio_notification_enabled', box.checked));
    onControl('setting-audio_notification_sound', 'change', (select) => save('audio_notification_sound', select.value));
    onControl('setting-audio_notification_volume', 'input', (range) => {
      const volume = parseInt(range.value, 10);
      showVolume(volume);
      save('audio_notification_volume', volume);
    });
    // An emptied field turns the limit off; the web service clamps the rest.
    onControl('setting-client_wait_limit_seconds', 'change', async (input) => {
      await save('client_wait_limit_seconds', Math.trunc(Number(input.value)) || 0);
      showClientWaitLimit();
    });
    Dom.on('soundPreviewBtn', 'click', () => Sounds.previewNotificationSound());
    Dom.on('settingsApplyBtn', 'click', () => {
      applyToPage();
      showSaved();
    });
  }

  return { load, save, applyModelVisibility, install };
})();
