// The classic view's report area.
function showSummaryPlaceholder() {
  const area = byId('combinedSummaryContent');
  if (!area) return;
  area.textContent = '';
  const line = document.createElement('div');
  line.className = 'summary-placeholder';
  line.textContent = '等待 AI 即时报告...';
  area.appendChild(line);
}

function showSummary(text) {
  const area = byId('combinedSummaryContent');
  if (area) area.innerHTML = renderMarkdown(text);
}

function decodeSummaryAtLoad() {
  try {
    return decodeURIComponent(SUMMARY_AT_LOAD_ENCODED);
  } catch (error) {
    console.error('Malformed summary in the page:', error);
    return '';
  }
}

function showCurrentSessionContent() {
  const summary = decodeSummaryAtLoad();
  if (summary) showSummary(summary);
  else showSummaryPlaceholder();
  resetComposer();
}

function displaySessionContent(session) {
  if (session && session.summary) showSummary(session.summary);
}
