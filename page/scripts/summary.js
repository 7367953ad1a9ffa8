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

  // The report of the live call ('' before the first); a past one shown from the history
  // panel covers it only for a while, and the banner says so.
  let liveText = '';
  let pastShown = false;

  // A report always opens at its start, whatever the reader's place in the one before.
  function render(text) {
    const summaryArea = area();
    if (!summaryArea) return;
    if (text) {
      summaryArea.innerHTML = Markdown.render(text);
      summaryArea.scrollTop = 0;
    } else {
      showPlaceholder();
    }
  }

  function markPast(past) {
    pastShown = past;
    const banner = Dom.byId('pastBanner');
    if (banner) banner.hidden = !past;
  }

  function show(text) {
    liveText = text;
    markPast(false);
    render(text);
  }

  // A past conversation's report; the composer still answers the live call.
  function showPast(text) {
    markPast(true);
    render(text);
  }

  function showLive() {
    if (!pastShown) return;
    markPast(false);
    render(liveText);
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
      return decodeURIComponent(State.get('summaryAtLoadEncoded'));
    } catch (error) {
      console.error('Malformed summary in the page:', error);
      return '';
    }
  }

  // Fills the area from the report the page was served with.
  function showAtLoad() {
    show(decodeAtLoad());
  }

  function install() {
    State.subscribe('agentWorking', showAgentWorking);
    Dom.on('pastBackBtn', 'click', () => {
      showLive();
      Dom.byId('feedback')?.focus();
    });
  }

  return { show, showPast, showLive, showAtLoad, showAgentWorking, install };
})();
