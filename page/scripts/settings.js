// The page's copy of the stored settings and the parts of it that steer the shell:
// language, view style, classic layout and the image limits.
async function loadSettings() {
  try {
    currentSettings = await fetchJson('/api/settings');
  } catch (error) {
    console.error('Failed to load settings:', error);
    return;
  }
  applySettingsToUI();
  applySettingsToPage();
}

function applySettingsToUI() {
  if (currentSettings.layout_mode) setLayoutMode(currentSettings.layout_mode);
  if (currentSettings.chat_style) setChatStyle(currentSettings.chat_style);
}

function applySettingsToPage() {
  if (currentSettings.max_images) MAX_IMAGES = currentSettings.max_images;
  if (currentSettings.max_image_size_mb) MAX_SIZE_MB = currentSettings.max_image_size_mb;
  document.body.classList.toggle('sidebar-collapsed', currentSettings.sidebar_collapsed === true);
  if (I18N_LANGS.includes(currentSettings.language)) applyLanguage(currentSettings.language);
}

async function saveSetting(key, value) {
  try {
    currentSettings = await postJson('/api/settings', { [key]: value });
  } catch (error) {
    console.error('Failed to save setting:', error);
    return;
  }
  applySettingsToPage();
}
