// Render counters of the import's dialogs, for their tests: a long import or
// a thumbnail that arrives renders what changed, not the dialogs whole again.
export const importStats = {
  /** Renders of the import dialog itself (its bar and frame, not its lists). */
  dialogRenders: 0,
  /** Renders of the PDF pages dialog itself, which lays out its grid of tiles. */
  pdfDialogRenders: 0,
  /** Renders of single tiles of the PDF pages grid. */
  tileRenders: 0,
};
