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
    summaryArea.appendChild(I18n.label(line, 'summary_waiting'));
  }

  // A report always opens at its start, whatever the reader's place in the one before.
  function show(text) {
    const summaryArea = area();
    if (!summaryArea) return;
    summaryArea.innerHTML = Markdown.render(text);
    summaryArea.scrollTop = 0;
  }

  // After a reply the report on screen is answered: the banner says the agent has the
  // turn until its next report arrives.
  function showAgentWorking(working) {
    const banner = Dom.byId('classicTurnBanner');
    if (banner) banner.hidden = !working;
    area()?.classList.toggle('answered', working);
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

  return { show, showAtLoad, showAgentWorking };
})();
