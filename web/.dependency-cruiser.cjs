// The front-end's folders are layers, and this list is where their order is
// written down. A folder may import the folders before it, never one after it,
// and another folder only through its door (index.ts); tests and benchmarks
// keep to the same rules, except that they may reach the inner files of their
// own folder. Folders on one line are siblings: neither imports the other.
const LAYERS = [
  ["framework", "i18n"], // the desktop framework's page side; messages and the locale
  ["host"], // the host adapter's contracts and the desktop services
  ["book"], // the book model, its store and the autosave
  ["braille"], // cells, translators, row-type modules, the control catalogue
  ["output"], // pagination and every export format
  ["editor"], // UI state, the grid, the ribbon and its widgets, the actions
  ["panels"], // the panel registry, the dock and the panels; they follow the editor
  ["assistant"], // the writing assistant
  ["import"], // scanning, OCR and the import dialog
  ["shell"], // the page's main module, the application frame, registrations
];

const FOLDERS = LAYERS.flat();
const folderOf = (name) => `^${name}/`;
const DOOR = `^(${FOLDERS.join("|")})/index\\.tsx?$`;
/** Helpers that a folder offers other folders' tests. */
const TESTING_DOOR = `^(${FOLDERS.join("|")})/testing\\.tsx?$`;
/** Every module that serves tests and benchmarks: testing.ts, or a name ending in .testing.ts. */
const TEST_HELPER = "(^|/|\\.)testing\\.tsx?$";
const TESTS = "\\.(test|bench)\\.tsx?$";
const above = (i) => LAYERS.slice(i + 1).flat();
const siblings = (row, name) => row.filter((other) => other !== name);

const upward = LAYERS.flatMap((row, i) =>
  row.flatMap((name) => {
    const banned = [...above(i), ...siblings(row, name)];
    if (banned.length === 0) return [];
    return [
      {
        name: `layer-${name}`,
        comment: `${name}/ sits below ${banned.join(", ")}: it must not import them (see LAYERS in .dependency-cruiser.cjs)`,
        severity: "error",
        from: { path: folderOf(name) },
        to: { path: `^(${banned.join("|")})/` },
      },
    ];
  }),
);

module.exports = {
  forbidden: [
    ...upward,
    {
      name: "door-only",
      comment: "another folder is reached through its index.ts, not its inner files",
      severity: "error",
      from: { path: `^(${FOLDERS.join("|")})/`, pathNot: TESTS },
      to: { path: `^(${FOLDERS.join("|")})/`, pathNot: [DOOR, "^$1/"] },
    },
    {
      name: "door-only-in-tests",
      comment: "a test reaches another folder through its index.ts or its testing module",
      severity: "error",
      from: { path: [`^(${FOLDERS.join("|")})/.*${TESTS}`] },
      to: { path: `^(${FOLDERS.join("|")})/`, pathNot: [DOOR, TESTING_DOOR, "^$1/"] },
    },
    {
      name: "test-helpers-in-tests-only",
      comment: "a test helper (testing.ts, *.testing.ts) serves tests and benchmarks, never the app",
      severity: "error",
      from: { pathNot: [TESTS, TEST_HELPER] },
      to: { path: TEST_HELPER },
    },
    {
      name: "not-own-door",
      comment: "a folder's own files reach each other directly, so its index.ts holds only what other folders use",
      severity: "error",
      from: { path: `^(${FOLDERS.join("|")})/` },
      to: { path: "^$1/index\\.tsx?$" },
    },
    {
      name: "folder-cycle",
      comment: "folders import each other in a ring",
      severity: "error",
      from: { path: `^(${FOLDERS.join("|")})/` },
      to: { circular: true, pathNot: "^$1/" },
    },
    {
      name: "unknown-folder",
      comment: "every front-end folder that imports or is imported has its place in LAYERS",
      severity: "error",
      from: { pathNot: [`^(${FOLDERS.join("|")})/`, "^[^/]+$", "^(node_modules|tools|dist|styles)/"] },
      to: {},
    },
    {
      name: "unknown-folder-imported",
      comment: "every front-end folder that imports or is imported has its place in LAYERS",
      severity: "error",
      from: {},
      to: { dependencyTypesNot: ["core", "npm", "npm-dev", "npm-optional", "npm-peer", "npm-no-pkg", "npm-unknown"], pathNot: [`^(${FOLDERS.join("|")})/`, "^(node_modules|styles)/", "^\\.\\./"] },
    },
  ],
  options: {
    // Files outside web/ (the repository's test servers) are not followed.
    doNotFollow: { path: ["node_modules", "^\\.\\./"] },
    exclude: { path: "(^|/)(node_modules|dist|tools)/" },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    // Packages are resolved through their "exports" as the bundler does (vite has no "main").
    enhancedResolveOptions: { extensions: [".ts", ".tsx", ".js", ".mjs"], exportsFields: ["exports"], conditionNames: ["import", "default"] },
    cache: false,
  },
};
