// Counters for the editor benchmark, readable from the page as
// window.__quilletEditorStats; cheap enough to keep always on.
export const editorStats = {
  /** Rows of the grid rendered (function calls of the row component). */
  rowRenders: 0,
  /** Braille texts computed for braille cells. */
  brailleCalls: 0,
  /** Main-thread time of the latest preview build, in milliseconds. */
  lastPreviewMs: 0,
  previewBuilds: 0,
};

if (typeof window !== "undefined") (window as unknown as { __quilletEditorStats: typeof editorStats }).__quilletEditorStats = editorStats;
