import { describe, expect, it } from "vitest";
import { ocrTextToRows } from "./ocrText";
import { parsePageRange } from "./pageRange";

describe("parsePageRange", () => {
  it.each<[string, number, number[]]>([
    ["0-2, 12, x, 4-", 3, [1, 2]],
    ["0-2, 12, x, 4-", 10, [1, 2]],
    ["1-3, 7", 10, [1, 2, 3, 7]],
    ["5-3;9  2", 10, [2, 3, 4, 5, 9]],
    ["3,,3 ;; 1-1", 10, [1, 3]],
    ["20", 10, []],
    ["", 10, []],
    ["-2, 2-, 1.5, 1--3, ２", 10, []],
    ["1-999999999", 3, [1, 2, 3]],
  ])("%j with %i pages gives %j", (text, pages, expected) => {
    expect(parsePageRange(text, pages)).toEqual(expected);
  });
});

describe("ocrTextToRows", () => {
  const h = (data: string) => ({ type: "heading2", data });
  const t = (data: string) => ({ type: "text", data });
  it.each<[string, string, { type: string; data: string }[]]>([
    ["paragraphs and a heading", "Title\n\nFirst line\nsecond line.\n\n\nLast", [h("Title"), t("First line second line."), t("Last")]],
    ["a blank line separates paragraphs, CR LF and lone CR", "Title\r\n \r\nBody\rmore", [h("Title"), t("Body more")]],
    ["one short paragraph is text", "Title", [t("Title")]],
    ["a first paragraph ending with a colon", "Exercise:\n\nBody", [t("Exercise:"), t("Body")]],
    ["61 characters stay text", `${"x".repeat(61)}\n\nBody`, [t("x".repeat(61)), t("Body")]],
    ["60 characters become a heading", `${"x".repeat(60)}\n\nBody`, [h("x".repeat(60)), t("Body")]],
    ["only white space and form feeds", " \n\f\n\t \f\n", []],
    ["lines are trimmed and joined with one blank", "  a  \n\t b \n\n c", [h("a b"), t("c")]],
    ["Tesseract's page end", "Příliš žluťoučký kůň\núpěl ďábelské ódy.\n\f", [t("Příliš žluťoučký kůň úpěl ďábelské ódy.")]],
  ])("%s", (_name, text, rows) => {
    expect(ocrTextToRows(text)).toEqual(rows);
  });
});
