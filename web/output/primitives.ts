// One braille page as drawing operations in millimetres, shared by the braille
// PDF and the Pages panel so both draw the same thing.
import { BLANK_CELL, cellMask, type Translator } from "../braille";
import { visitPageCells, type PageGeometry, type PrimitiveSink, type Rgb } from "./cellDrawing";
import type { BraillePage } from "./layout";
import { footerCells } from "./paginator";

export { DOT_OFFSETS_MM, DOT_RADIUS_MM, DOT_SPACING_MM, HINT_FONT_MM, dotNumbers, type Rgb } from "./cellDrawing";

export interface PageDrawContext extends PageGeometry {
  charsPerLine: number;
  translator: Translator;
}

export type DrawPrimitive =
  | { kind: "cell"; x: number; y: number; pattern: number }
  | { kind: "hint"; x: number; y: number; w: number; h: number; text: string; bold: boolean }
  | { kind: "line"; x1: number; y1: number; x2: number; y2: number; width: number; rgb: Rgb }
  | { kind: "rect"; x: number; y: number; w: number; h: number; rgb: Rgb };

const HINT_CANDIDATES =
  "abcdefghijklmnopqrstuvwxyz" +
  "áäàâãåæçčďéèêëěíìîïñňóòôöõøœřšßťúùûüůýÿžþðłśźżąęńćğışöüőű" +
  "-,;:!?";

const hintMaps = new WeakMap<Translator, Map<string, string>>();

/** Print letter under each cell, made once per translator object. */
export function hintLetterMap(translator: Translator): Map<string, string> {
  let map = hintMaps.get(translator);
  if (map) return map;
  map = new Map();
  for (const ch of HINT_CANDIDATES) {
    let out: string;
    try {
      out = translator.translate(ch);
    } catch {
      continue;
    }
    const cps = Array.from(out);
    if (cps.length !== 1 || cellMask(cps[0]) < 0 || map.has(cps[0])) continue;
    map.set(cps[0], ch);
  }
  map.set(BLANK_CELL, " ");
  map.set("\u283C", "#");
  map.set("\u2820", "^");
  hintMaps.set(translator, map);
  return map;
}

export function pagePrimitives(page: BraillePage, index: number, ctx: PageDrawContext): DrawPrimitive[] {
  const out: DrawPrimitive[] = [];
  visitPagePrimitives(page, index, ctx, {
    cell: (x, y, pattern) => out.push({ kind: "cell", x, y, pattern }),
    hint: (x, y, w, h, text, bold) => out.push({ kind: "hint", x, y, w, h, text, bold }),
    line: (x1, y1, x2, y2, width, rgb) => out.push({ kind: "line", x1, y1, x2, y2, width, rgb }),
    rect: (x, y, w, h, rgb) => out.push({ kind: "rect", x, y, w, h, rgb }),
  });
  return out;
}

/** `pagePrimitives` handed to a sink as they come: a big book's export draws hundreds of thousands. */
function visitPagePrimitives(page: BraillePage, index: number, ctx: PageDrawContext, out: PrimitiveSink): void {
  const footer = page.footer === undefined ? undefined : footerCells(page.footer, index + 1, ctx.translator, ctx.charsPerLine);
  visitPageCells(page, footer, ctx, hintLetterMap(ctx.translator), out);
}

