// Page-wide state that several features read. The web service fills the {{...}} markers
// each time it serves the page; everything else starts here and changes at run time.
const State = {
  standbyMode: {{STANDBY_MODE}},
  wsPort: {{WS_PORT}},
  currentPageSessionId: {{SESSION_ID}},  // a string literal, quotes included
  // Percent-encoded so that no quote, backslash or line break can end the literal early.
  summaryAtLoadEncoded: '{{SUMMARY_ENCODED}}',
  currentLang: 'zh-CN',
  currentChatStyle: 'classic',
  // The settings record as last received from the web service.
  currentSettings: {},
  // A reply reached the waiting call and the agent's next report has not come yet.
  awaitingReport: false,
};
