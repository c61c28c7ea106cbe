// Recognised text turned into proposed rows: paragraphs become text rows, and a
// short first paragraph without final punctuation becomes the heading.

export interface ProposedRow {
  type: string;
  data: string;
}

const HEADING_MAX_LENGTH = 60;

export function ocrTextToRows(text: string): ProposedRow[] {
  const paragraphs = text
    .replace(/\r\n?/g, "\n")
    .split(/\n\s*\n/)
    .map((paragraph) =>
      paragraph
        .split("\n")
        .map((line) => line.trim())
        .filter((line) => line !== "")
        .join(" "),
    )
    .filter((paragraph) => paragraph !== "");
  return paragraphs.map((data, index) => {
    const heading =
      index === 0 && paragraphs.length >= 2 && data.length <= HEADING_MAX_LENGTH && !/[.!?:]$/.test(data);
    return { type: heading ? "heading2" : "text", data };
  });
}
