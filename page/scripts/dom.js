// Small DOM and HTTP helpers shared by every feature.
const Dom = {
  byId(id) {
    return document.getElementById(id);
  },

  escapeHtml(text) {
    return String(text ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  },

  // Shows or hides an element through its inline display; absent elements are passed over.
  setShown(element, shown, display = '') {
    if (element) element.style.display = shown ? display : 'none';
  },

  focusUnlessFocused(element) {
    // Refocusing would cut an input-method composition short.
    if (element && document.activeElement !== element) element.focus();
  },

  // Wires a listener to the element with this id, if the page has it.
  on(id, type, listener) {
    document.getElementById(id)?.addEventListener(type, listener);
  },

  async fetchJson(url, options) {
    const response = await fetch(url, options);
    if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
    return response.json();
  },

  postJson(url, body) {
    return Dom.fetchJson(url, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
  },
};
