// The page's copy of the stored settings and the parts of it that steer the shell:
// language, view style, classic layout and the image limits. Loading applies the stored
// record and sends nothing back; a setting is sent only when the user changes it.
const Settings = (() => {
  async function load() {
    try {
      State.currentSettings = await Dom.fetchJson('/api/settings');
    } catch (error) {
      console.error('Failed to load settings:', error);
      return;
    }
    const settings = State.currentSettings;
    if (settings.layout_mode) Views.applyLayoutMode(settings.layout_mode);
    if (settings.chat_style) Views.applyChatStyle(settings.chat_style);
    applyToPage();
  }

  function applyToPage() {
    const settings = State.currentSettings;
    if (settings.max_images) Attachments.limits.maxImages = settings.max_images;
    if (settings.max_image_size_mb) Attachments.limits.maxImageSizeMb = settings.max_image_size_mb;
    document.body.classList.toggle('sidebar-collapsed', settings.sidebar_collapsed === true);
    Sidebar.showExpanded();
    if (I18nTable.langs.includes(settings.language)) I18n.apply(settings.language);
  }

  async function save(key, value) {
    try {
      State.currentSettings = await Dom.postJson('/api/settings', { [key]: value });
    } catch (error) {
      console.error('Failed to save setting:', error);
      return;
    }
    applyToPage();
  }

  return { load, save };
})();
