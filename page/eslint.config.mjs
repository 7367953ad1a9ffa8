// The page's scripts are inlined one after another into a single script element, so each
// file's namespace object is a global of every other file. They are read from the files
// themselves: a name no file defines is a fault, whichever file uses it.
import { readdirSync, readFileSync } from 'node:fs';
import globals from 'globals';

const SCRIPTS = new URL('./scripts/', import.meta.url);

function namespaces() {
  const names = {};
  for (const file of readdirSync(SCRIPTS).filter((name) => name.endsWith('.js'))) {
    for (const [, name] of readFileSync(new URL(file, SCRIPTS), 'utf8').matchAll(/^(?:const|let|function) ([A-Za-z_$][\w$]*)/gm)) {
      names[name] = 'readonly';
    }
  }
  return names;
}

// The web service fills {{NAME}} markers when it serves the page; for the linter each one
// stands for a value of the same length, so that reported columns stay true.
const servedPage = {
  preprocess: (text) => [text.replace(/\{\{[A-Z_]+\}\}/g, (marker) => 'null'.padEnd(marker.length))],
  postprocess: (messages) => messages.flat(),
  supportsAutofix: false,
};

export default [
  {
    files: ['scripts/**/*.js'],
    plugins: { page: { processors: { served: servedPage } } },
    processor: 'page/served',
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      globals: {
        ...globals.browser,
        ...namespaces(),
        // The libraries index.html inlines before the page's own scripts; the highlighter
        // is set up by calling loadHighlightJs() at the first code block that needs it.
        markdownit: 'readonly',
        loadHighlightJs: 'readonly',
      },
    },
    rules: {
      'no-undef': 'error',
    },
  },
];
