// The ribbon's 16 × 16 line icons.
export const ICON_PATHS: Record<string, string> = {
  new: "M4 1.5h5l3 3v10H4z M9 1.5v3h3",
  open: "M1.5 4.5v9h11l2-6h-11l-2 6 M1.5 4.5v-2h4l1.5 2h5v3",
  save: "M2.5 2.5h9l2 2v9h-11z M5 2.5v3.5h5v-3.5 M5 13.5v-4h6v4",
  saveAs: "M2.5 2.5h8l2 2v3 M2.5 2.5v11h5 M5 2.5v3h4v-3 M9.5 14.5l1-3 4-4 2 2-4 4z",
  import: "M8 1.5v8 M5 6.5l3 3 3-3 M2.5 10.5v3h11v-3",
  print: "M4.5 6V1.5h7V6 M2.5 6h11v5.5h-2 M4.5 11.5h-2V6 M4.5 9.5h7v5h-7z",
  undo: "M5 3.5L2 6.5l3 3 M2 6.5h7.5a4 4 0 010 8H6",
  redo: "M11 3.5l3 3-3 3 M14 6.5H6.5a4 4 0 000 8H10",
  cut: "M5 11a2 2 0 11-0.01 0z M11 11a2 2 0 11-0.01 0z M6.5 9.5L12 1.5 M9.5 9.5L4 1.5",
  copy: "M5.5 5.5h8v9h-8z M10.5 5.5v-3h-8v9h3",
  paste: "M5.5 2.5h-3v12h11v-12h-3 M5.5 1.5h5v2.5h-5z M5 8h6 M5 11h6",
  insertAbove: "M2.5 8.5h11v5h-11z M8 1.5v5 M5.5 4h5",
  insertBelow: "M2.5 2.5h11v5h-11z M8 9.5v5 M5.5 12h5",
  deleteRow: "M2.5 5.5h11v5h-11z M6 6.5l4 3 M10 6.5l-4 3",
  moveUp: "M8 14.5v-12 M3.5 7L8 2.5 12.5 7",
  moveDown: "M8 1.5v12 M3.5 9L8 13.5 12.5 9",
  pageBreak: "M3.5 1.5v4h9v-4 M3.5 14.5v-4h9v4 M1.5 8h2 M5.5 8h2 M9.5 8h2 M13.5 8h1",
  symbol: "M11.5 3.5h-7l4 4.5-4 4.5h7",
  doc: "M3.5 1.5h6l3 3v10h-9z M5.5 7.5h5 M5.5 10h5",
  subDoc: "M5.5 3.5h5l3 3v8h-8z M2.5 1.5v9h3 M7.5 9.5h4",
  trash: "M2.5 4h11 M6 4V2.5h4V4 M4 4l1 10.5h6L12 4",
  play: "M4.5 2.5v11l9-5.5z",
  image: "M1.5 2.5h13v11h-13z M1.5 11l4-4 3 3 2-2 4 4 M10.5 5.5a1 1 0 11-.01 0z",
  pdf: "M3.5 1.5h6l3 3v10h-9z M5.5 9v3 M5.5 9h1.5a1 1 0 010 2H5.5 M9 9v3h1a1.5 1.5 0 000-3z",
  file: "M3.5 1.5h6l3 3v10h-9z M9.5 1.5v3h3",
  html: "M5.5 4.5L2 8l3.5 3.5 M10.5 4.5L14 8l-3.5 3.5 M9 3l-2 10",
  bundle: "M2 5l6-3 6 3v6l-6 3-6-3z M2 5l6 3 6-3 M8 8v6",
  printer: "M4.5 6V1.5h7V6 M1.5 6h13v6h-3 M4.5 12h-3V6 M4.5 9.5h7v5h-7z M12 8h.5",
  settings: "M8 5.5a2.5 2.5 0 110 5 2.5 2.5 0 010-5z M8 1v2 M8 13v2 M1 8h2 M13 8h2 M3 3l1.5 1.5 M11.5 11.5L13 13 M3 13l1.5-1.5 M11.5 4.5L13 3",
  keyboard: "M1.5 4.5h13v7h-13z M4 7h1 M7 7h1 M10 7h1 M5 9.5h6",
  reset: "M2.5 8a5.5 5.5 0 105.5-5.5H5 M6.5 1l-2 1.5 2 1.5",
  collapse: "M3.5 10l4.5-4.5 4.5 4.5",
  expand: "M3.5 6l4.5 4.5 4.5-4.5",
  layout: "M1.5 2.5h13v11h-13z M5.5 2.5v11 M10.5 2.5v11",
  documents: "M2.5 2.5h4l1 1.5h6v9.5h-11z M2.5 6h11",
  structure: "M2.5 3h3 M4.5 8h4 M6.5 13h4 M2.5 3v10 M2.5 8h2 M2.5 13h4",
  assistant: "M2.5 3.5h11v7h-6l-3 3v-3h-2z M5.5 7h.5 M8 7h.5 M10.5 7h.5",
  pages: "M4.5 1.5h8v10h-8z M2.5 3.5v11h8",
  properties: "M2.5 4h11 M2.5 8h11 M2.5 12h11 M5 2.5v3 M10 6.5v3 M7 10.5v3",
  braille: "M5.5 3a1 1 0 11-.01 0z M10.5 3a1 1 0 11-.01 0z M5.5 8a1 1 0 11-.01 0z M10.5 8a1 1 0 11-.01 0z M5.5 13a1 1 0 11-.01 0z M10.5 13a1 1 0 11-.01 0z",
  panel: "M1.5 2.5h13v11h-13z M9.5 2.5v11",
};

export const PANEL_ICONS: Record<string, string> = {
  documents: "documents",
  structure: "structure",
  source: "image",
  assistant: "assistant",
  preview: "pages",
  properties: "properties",
};

export function Icon({ name, size = 16 }: { name: string; size?: number }) {
  return (
    <svg
      class="icon"
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      stroke-width={1.5}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d={ICON_PATHS[name] ?? ""} />
    </svg>
  );
}
