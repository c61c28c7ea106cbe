// One braille page as a vector picture, from the same drawing operations the
// braille PDF uses: the dots of each line as one path, the print letters of
// each line as one text element.
import { memo } from "preact/compat";
import type { PreviewMode } from "../editor";
import {
  CELL_PITCH_MM,
  DOT_OFFSETS_MM,
  DOT_RADIUS_MM,
  DOT_SPACING_MM,
  HINT_FONT_MM,
  dotNumbers,
  pagePrimitives,
  type BraillePage,
  type DrawPrimitive,
  type PageDrawContext,
  type Rgb,
} from "../output";

type Shape = Extract<DrawPrimitive, { kind: "line" | "rect" }>;

export interface HintGroup {
  y: number;
  bold: boolean;
  /** One centre per character of `text`. */
  xs: number[];
  text: string;
}

export interface PageDrawing {
  shapes: Shape[];
  /** One path of every raised dot per line of cells. */
  dotPaths: string[];
  hints: HintGroup[];
}

// Three decimals of a millimetre are finer than any screen shows.
const n = (value: number) => Math.round(value * 1000) / 1000;
const rgb = ([r, g, b]: Rgb) => `rgb(${r},${g},${b})`;

const R = DOT_RADIUS_MM;
const CIRCLE = `m${-R} 0a${R} ${R} 0 1 0 ${2 * R} 0a${R} ${R} 0 1 0 ${-2 * R} 0`;
// Letters that upper-case to more than one (ß) spread around their centre.
const LETTER_ADVANCE = HINT_FONT_MM * 0.6;

/** Groups a page's drawing operations: dots and letters by line, other shapes as they come. */
export function pageDrawing(primitives: readonly DrawPrimitive[]): PageDrawing {
  const shapes: Shape[] = [];
  const dotPaths: string[] = [];
  const hints: HintGroup[] = [];
  let dotY = NaN;
  let path = "";
  let hint: HintGroup | null = null;
  for (const p of primitives) {
    if (p.kind === "cell") {
      if (p.y !== dotY) {
        if (path) dotPaths.push(path);
        path = "";
        dotY = p.y;
      }
      for (const d of dotNumbers(p.pattern)) {
        const offset = DOT_OFFSETS_MM[d];
        path += `M${n(p.x + offset.x)} ${n(p.y + offset.y)}${CIRCLE}`;
      }
    } else if (p.kind === "hint") {
      if (p.text === " ") continue;
      if (!hint || hint.y !== p.y || hint.bold !== p.bold) {
        hint = { y: p.y, bold: p.bold, xs: [], text: "" };
        hints.push(hint);
      }
      const centre = p.x + p.w / 2;
      const chars = [...p.text];
      chars.forEach((_, k) => hint!.xs.push(n(centre + (k - (chars.length - 1) / 2) * LETTER_ADVANCE)));
      hint.text += chars.join("");
    } else {
      shapes.push(p);
    }
  }
  if (path) dotPaths.push(path);
  return { shapes, dotPaths, hints };
}

export interface PageSvgProps {
  page: BraillePage;
  index: number;
  ctx: PageDrawContext;
  mode: PreviewMode;
}

function PageSvgView({ page, index, ctx, mode }: PageSvgProps) {
  const { shapes, dotPaths, hints } = pageDrawing(pagePrimitives(page, index, ctx));
  const [top, right, bottom, left] = ctx.marginsMm;
  const width = ctx.pageWidthMm;
  const height = ctx.pageHeightMm;
  // In "text" mode the letters take the dots' place: halfway between dots 1 and 3.
  const textOnly = mode === "text";
  return (
    <svg
      class="pages-panel__svg"
      viewBox={`0 0 ${width} ${height}`}
      preserveAspectRatio="xMidYMid meet"
      width="100%"
      height="100%"
      font-family="system-ui, sans-serif"
      aria-hidden="true"
      focusable="false"
    >
      <rect x={0} y={0} width={width} height={height} fill="#fff" />
      <rect
        class="pages-panel__margins"
        x={left}
        y={top}
        width={width - left - right}
        height={height - top - bottom}
        fill="none"
        stroke="#d9d9d9"
        stroke-width={0.3}
        stroke-dasharray="1.5 1.5"
      />
      {shapes.map((s, i) =>
        s.kind === "rect" ? (
          <rect key={i} x={n(s.x)} y={n(s.y)} width={n(s.w)} height={n(s.h)} fill={rgb(s.rgb)} />
        ) : (
          <line key={i} x1={n(s.x1)} y1={n(s.y1)} x2={n(s.x2)} y2={n(s.y2)} stroke={rgb(s.rgb)} stroke-width={n(s.width)} />
        ),
      )}
      {!textOnly && dotPaths.map((d, i) => <path key={`d${i}`} d={d} />)}
      {mode !== "dots" &&
        hints.map((h, i) => (
          <text
            key={`t${i}`}
            x={h.xs.join(" ")}
            y={n(textOnly ? h.y - CELL_PITCH_MM + DOT_SPACING_MM : h.y)}
            text-anchor="middle"
            dominant-baseline={textOnly ? "central" : "hanging"}
            font-size={textOnly ? n(CELL_PITCH_MM * 0.95) : HINT_FONT_MM}
            font-weight={h.bold ? "bold" : undefined}
          >
            {h.text}
          </text>
        ))}
    </svg>
  );
}

/** Two drawing contexts that draw the same: each build makes a new one with the same values. */
export function sameDrawContext(a: PageDrawContext, b: PageDrawContext): boolean {
  return (
    a === b ||
    (a.pageWidthMm === b.pageWidthMm &&
      a.pageHeightMm === b.pageHeightMm &&
      a.charsPerLine === b.charsPerLine &&
      a.translator === b.translator &&
      a.marginsMm.every((m, i) => m === b.marginsMm[i]))
  );
}

/** A page is drawn again only when the page, its number, the drawing context or the mode changes. */
export const PageSvg = memo(
  PageSvgView,
  (a, b) => a.page === b.page && a.index === b.index && a.mode === b.mode && sameDrawContext(a.ctx, b.ctx),
);
