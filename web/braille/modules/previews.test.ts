// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from "vitest";
import {
  HorizontalRuleModule,
  LatexModule,
  PageBreakModule,
  RawModule,
  SourceNoteModule,
  TextModule,
  heading2Module,
} from "./basic";
import { MusicModule } from "./music";
import { ChemistryModule, MathModule } from "./science";
import { ReligiousModule } from "./special";
import { ch, ctl, data } from "./testing";
import type { RowModule } from "./types";

let page: HTMLElement;
beforeEach(() => {
  page = document.createElement("div");
  page.append(document.createElement("span"), "old text");
});

const MARKUP = "<b>bold</b> & <img src=x>";

describe("previews", () => {
  it.each<[string, RowModule, string, string]>([
    ["raw", RawModule, "preview-raw", MARKUP],
    ["text", TextModule, "preview-text", MARKUP],
    ["math", MathModule, "preview-math", "√x"],
    ["chemistry", ChemistryModule, "preview-text", "H₂O"],
  ])("%s shows the data as the element's text under its class", (_name, module, className, text) => {
    module.drawPreview(text, page);
    expect(page.className).toBe(className);
    expect(page.textContent).toBe(text);
    expect(page.children).toHaveLength(0);
  });

  it.each<[string, RowModule, string, string, string]>([
    ["latex", LatexModule, "x^2 <b>", "code.preview-latex", "x^2 <b>"],
    ["heading", heading2Module, MARKUP, "h2.preview-heading.preview-heading-2", MARKUP],
    ["source note", SourceNoteModule, "Učebnice <i>", "div.preview-source-note", "Učebnice <i>"],
    ["rule", HorizontalRuleModule, "ignored", "hr.preview-hr", ""],
    ["page break", PageBreakModule, "ignored", "div.preview-page-break", ""],
  ])("%s replaces the element's children with one element", (_name, module, input, selector, text) => {
    module.drawPreview(input, page);
    expect(page.children).toHaveLength(1);
    expect(page.firstElementChild!.matches(selector)).toBe(true);
    expect(page.childNodes).toHaveLength(1);
    expect(page.textContent).toBe(text);
  });

  it("decodes the token form: a gap shows as a full block, other controls not at all", () => {
    const row = data(ch("a"), ctl("fill-blank"), ctl("cap-letter"), ch("b"));
    TextModule.drawPreview(row, page);
    expect(page.textContent).toBe("a\u2588b");
    for (const module of [RawModule, LatexModule, SourceNoteModule]) {
      module.drawPreview(row, page);
      expect(page.textContent).toBe("ab");
    }
  });

  it("leaves a row of controls only with an empty preview", () => {
    MusicModule.drawPreview(data(ctl("m-o-4"), ctl("m-n-c4")), page);
    expect(page.textContent).toBe("");
    ReligiousModule.drawPreview(data(ctl("rel-om")), page);
    expect(page.textContent).toBe("");
  });
});
