// Small DOM helpers shared by every feature.
function byId(id) {
  return document.getElementById(id);
}

function escapeHtml(text) {
  return String(text ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// Shows or hides an element through its inline display; absent elements are passed over.
function setShown(element, shown, display = '') {
  if (element) element.style.display = shown ? display : 'none';
}

function focusUnlessFocused(element) {
  // Refocusing would cut an input-method composition short.
  if (element && document.activeElement !== element) element.focus();
}

async function fetchJson(url, options) {
  const response = await fetch(url, options);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return response.json();
}

function postJson(url, body) {
  return fetchJson(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
}
