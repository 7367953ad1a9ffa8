// Page-wide state. The web service fills the {{...}} markers each time it serves the page.
const ACCEPTED_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/bmp', 'image/webp'];
let MAX_IMAGES = 20;
let MAX_SIZE_MB = 10;
const MAX_FILE_SIZE_MB = 50;
const MIB = 1048576;

let images = [];
let uploadedFiles = [];
let allSessions = [];
let standbyMode = {{STANDBY_MODE}};
const wsPort = {{WS_PORT}};
let wsConnection = null;
let currentLang = 'zh-CN';
let currentChatStyle = 'classic';
let viewingHistorySessionId = null;
let pendingHistoryContext = '';
let _localChatMessages = [];
let _chatClearAuthorized = false;
let _chatMessageJustSent = false;
let currentPageSessionId = '{{SESSION_ID}}';
let currentSettings = {};
let historyIndex = -1;
let currentZoom = 100;

// Percent-encoded so that no quote, backslash or line break can end the literal early.
const SUMMARY_AT_LOAD_ENCODED = '{{SUMMARY_ENCODED}}';
