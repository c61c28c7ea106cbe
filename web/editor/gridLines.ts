// What each row of the grid shows. Rows are changed in place, so each block
// gets a copy of what its rows show: a block whose rows show the same is not
// rendered again.

/** What one row of a block shows. */
export interface Line {
  id: string;
  type: string;
  data: string;
  comment: string | undefined;
  /** Page number of the page-start mark shown before this row, if any. */
  mark: number | undefined;
}

export function sameLines(a: readonly Line[], b: readonly Line[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i]!;
    const y = b[i]!;
    if (x.id !== y.id || x.type !== y.type || x.data !== y.data || x.comment !== y.comment || x.mark !== y.mark) return false;
  }
  return true;
}
