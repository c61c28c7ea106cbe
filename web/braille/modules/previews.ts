// Print previews: the only part of the row modules that touches the DOM.
// Row data is always set as text, never as markup.
import { decodedText, literalText } from "./decode";

function child(element: HTMLElement, tag: string, className: string, text?: string): void {
  const node = element.ownerDocument.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  element.replaceChildren(node);
}

/** The decoded text as the element's text, under the given class. */
export function drawTextPreview(data: string, element: HTMLElement, className: string): void {
  element.textContent = decodedText(data);
  element.className = className;
}

export function drawRawPreview(data: string, element: HTMLElement): void {
  element.textContent = literalText(data);
  element.className = "preview-raw";
}

export function drawLatexPreview(data: string, element: HTMLElement): void {
  child(element, "code", "preview-latex", literalText(data));
}

export function drawHrPreview(_data: string, element: HTMLElement): void {
  child(element, "hr", "preview-hr");
}

export function drawPageBreakPreview(_data: string, element: HTMLElement): void {
  child(element, "div", "preview-page-break");
}

export function drawHeadingPreview(level: 1 | 2 | 3, data: string, element: HTMLElement): void {
  child(element, `h${level}`, `preview-heading preview-heading-${level}`, decodedText(data));
}

export function drawSourceNotePreview(data: string, element: HTMLElement): void {
  child(element, "div", "preview-source-note", literalText(data));
}
