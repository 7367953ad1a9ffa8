// The classic view's report area.
const Summary = (() => {
  function area() {
    return Dom.byId('combinedSummaryContent');
  }

  function showPlaceholder() {
    const summaryArea = area();
    if (!summaryArea) return;
    summaryArea.textContent = '';
    const line = document.createElement('div');
    line.className = 'summary-placeholder';
    line.textContent = '等待 AI 即时报告...';
    summaryArea.appendChild(line);
  }

  function show(text) {
    const summaryArea = area();
    if (summaryArea) summaryArea.innerHTML = Markdown.render(text);
  }

  function decodeAtLoad() {
    try {
      return decodeURIComponent(State.summaryAtLoadEncoded);
    } catch (error) {
      console.error('Malformed summary in the page:', error);
      return '';
    }
  }

  // Fills the area from the report the page was served with.
  function showAtLoad() {
    const summary = decodeAtLoad();
    if (summary) show(summary);
    else showPlaceholder();
  }

  return { show, showAtLoad };
})();
