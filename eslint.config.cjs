// ESLint's configuration for every JavaScript file of the project. CI runs
// learn/browser/node_modules/.bin/eslint from the project's folder, at the
// version that learn/browser/package.json pins, and so are the packages
// loaded here.
"use strict";
const path = require("path");
const { createRequire } = require("module");

const pinned = createRequire(path.join(__dirname, "learn", "browser", "package.json"));
const js = pinned("@eslint/js");
const globals = pinned("globals");

module.exports = [
  { ignores: ["build*/"] },
  js.configs.recommended,
  // A suppression that suppresses nothing is itself a fault.
  { linterOptions: { reportUnusedDisableDirectives: "error", reportUnusedInlineConfigs: "error" } },
  // Node's scripts, which hand functions to the pages they drive, to run there.
  { files: ["**/*.cjs"], languageOptions: { sourceType: "commonjs", globals: { ...globals.node, ...globals.browser } } },
  // The step-through page's own script, and its copy beside the committed pages.
  { files: ["learn/page/page.js", "docs/explore/page.js"],
    languageOptions: { sourceType: "script", globals: globals.browser } },
  // The playground's page, an ES module that imports the editor by the import map's names.
  { files: ["learn/serve/playground.js"], languageOptions: { sourceType: "module", globals: globals.browser } },
];
