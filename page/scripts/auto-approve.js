// The switch for the editor's own tool auto-approval. Turning it on asks first; a refusal
// by the editor bridge or a failed request puts the switch back where it was.
const AutoApprove = (() => {
  const ROUTE = '/api/vscode-auto-approve';

  function toggle() {
    return Dom.byId('setting-vscode-auto-approve');
  }

  async function read() {
    try {
      const answer = await Dom.fetchJson(ROUTE);
      const control = toggle();
      if (control) control.checked = answer.enabled === true;
    } catch (error) {
      console.error('Failed to read the editor auto-approve setting:', error);
    }
  }

  async function change(control) {
    const enabled = control.checked;
    if (enabled && !confirm(I18n.t('confirm_auto_approve'))) {
      control.checked = false;
      return;
    }
    let answer;
    try {
      answer = await Dom.postJson(ROUTE, { enabled });
    } catch (error) {
      control.checked = !enabled;
      alert(I18n.t('auto_approve_error') + error.message);
      return;
    }
    if (answer.success !== true) {
      control.checked = !enabled;
      alert(I18n.t('auto_approve_failed'));
    }
  }

  function install() {
    const control = toggle();
    control?.addEventListener('change', () => change(control));
  }

  return { read, install };
})();
