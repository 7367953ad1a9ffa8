// Page-wide state that several features read. The web service fills the {{...}} markers
// each time it serves the page; everything else starts here and changes at run time.
// Writes go through State.set, which tells the key's subscribers.
const State = (() => {
  const values = {
    standbyMode: {{STANDBY_MODE}},
    wsPort: {{WS_PORT}},
    currentPageSessionId: {{SESSION_ID}},  // a string literal, quotes included
    // Percent-encoded so that no quote, backslash or line break can end the literal early.
    summaryAtLoadEncoded: '{{SUMMARY_ENCODED}}',
    currentLang: I18nTable.defaultLanguage,
    currentChatStyle: ServerDefaults.chat_style,
    // The settings record as last received from the web service.
    currentSettings: {},
    // A reply reached the waiting call and the agent's next report has not come yet.
    agentWorking: false,
  };
  const subscribers = new Map();

  function known(key) {
    if (!Object.hasOwn(values, key)) throw new Error(`No page state named ${key}`);
    return key;
  }

  function get(key) {
    return values[known(key)];
  }

  // Every write is heard, a repeated value too.
  function set(key, value) {
    values[known(key)] = value;
    subscribers.get(key)?.slice().forEach((fn) => fn(value));
  }

  function subscribe(key, fn) {
    if (!subscribers.has(known(key))) subscribers.set(key, []);
    subscribers.get(key).push(fn);
  }

  return { get, set, subscribe };
})();
