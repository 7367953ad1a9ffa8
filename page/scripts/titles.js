// What a conversation is called: the user's title, else the automatic one, else what
// each place that names it puts instead.
const Titles = (() => {
  const EXPORT_FALLBACK = '对话导出';

  function named(session) {
    return session.custom_title || session.auto_title;
  }

  // The sidebar: the user's first words, the report, or the entry's position.
  function forSidebar(session, position) {
    return named(session) || (session.message_count > 0 && session.first_user_text) || session.summary
      || I18n.t('sidebar_untitled', { n: position });
  }

  // The rename prompt: the report's start.
  function forRename(session) {
    return session ? (named(session) || (session.summary || '').slice(0, 30)) : '';
  }

  // An export: a fixed title, never message or report text.
  function forExport(session) {
    return named(session) || EXPORT_FALLBACK;
  }

  return { named, forSidebar, forRename, forExport };
})();
