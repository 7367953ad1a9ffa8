// The store's default settings, filled in by the web service each time it serves the page.
// The page keeps no copy of its own: where a setting is missing or empty, its value is read here.
const ServerDefaults = (() => {
  function frozen(value) {
    if (value && typeof value === 'object') Object.values(value).forEach(frozen);
    return Object.freeze(value);
  }

  return frozen({{SERVER_DEFAULTS}});
})();
