import { describe, expect, it } from "vitest";
import type { Row, Token } from "../book";
import { CommandHistory } from "../book";
import { EditTextCommand } from "./editText";
import {
  applyMirrorEdit,
  CONTROL_PLACEHOLDER as P,
  mirrorText,
  normalisePastedText,
  tokenIndexAt,
  tokenOffset,
  tokensToClipboardText,
} from "./tokenMirror";

const ch = (c: string): Token => ({ type: "char", character: c });
const ctl = (control: string): Token => ({ type: "control", control });

describe("mirror and positions", () => {
  const clef = "\u{1D11E}";
  const tokens = [ch("a"), ctl("cap-letter"), ch(clef), ch("b")];

  it("writes controls as the placeholder and maps offsets in code units", () => {
    expect(mirrorText(tokens)).toBe(`a${P}${clef}b`);
    expect([0, 1, 2, 3, 4].map((i) => tokenOffset(tokens, i))).toEqual([0, 1, 2, 4, 5]);
    // Both halves of the surrogate pair belong to token 2.
    expect([0, 1, 2, 3, 4, 5, 9].map((o) => tokenIndexAt(tokens, o))).toEqual([0, 1, 2, 2, 3, 4, 4]);
  });

  it.each([
    ["typing in the middle keeps the control", `a${P}x${clef}b`, [ch("a"), ctl("cap-letter"), ch("x"), ch(clef), ch("b")]],
    ["backspace after a control removes it", `a${clef}b`, [ch("a"), ch(clef), ch("b")]],
    ["deleting half a surrogate pair removes the whole character", `a${P}\uD834b`, [ch("a"), ctl("cap-letter"), ch("b")]],
    ["typing over a selection covering the control replaces it", "azzb", [ch("a"), ch("z"), ch("z"), ch("b")]],
    ["a typed placeholder becomes a plain space", `a${P}${P}${clef}b`, [ch("a"), ctl("cap-letter"), ch(" "), ch(clef), ch("b")]],
  ])("%s", (_name, typed, expected) => {
    const result = applyMirrorEdit(tokens, mirrorText(tokens), typed)!;
    expect(result.tokens).toEqual(expected);
    expect(result.mirror).toBe(mirrorText(expected));
  });

  it("reuses the tokens outside the changed span", () => {
    const result = applyMirrorEdit(tokens, mirrorText(tokens), `a${P}${clef}bc`)!;
    expect(result.tokens[1]).toBe(tokens[1]);
    expect(result.tokens[2]).toBe(tokens[2]);
    expect(applyMirrorEdit(tokens, mirrorText(tokens), mirrorText(tokens))).toBeNull();
  });

  it("inserting a repeated character next to the same one keeps the others", () => {
    const aa = [ch("a"), ch("a")];
    const result = applyMirrorEdit(aa, "aa", "aaa")!;
    expect(result.tokens.map((t) => (t.type === "char" ? t.character : "?")).join("")).toBe("aaa");
  });
});

describe("clipboard texts", () => {
  it("labels controls in square brackets and keeps unknown ids readable", () => {
    expect(tokensToClipboardText([ch("a"), ctl("cap-letter"), ch("b")])).toMatch(/^a\[[^\]]+\]b$/);
    expect(tokensToClipboardText([ctl("no-such-control")])).toBe("[no-such-control]");
  });

  it("cleans pasted text", () => {
    expect(normalisePastedText("x\r\ny\rz")).toBe("x\ny\nz");
    expect(normalisePastedText(`a${P}b`)).toBe("a b");
  });
});

describe("EditTextCommand", () => {
  it("merges successive edits of one row into one step and undoes to the first text", () => {
    const rows: Row[] = [{ id: "r1", type: "text", data: "one" }, { id: "r2", type: "text", data: "x" }];
    const history = new CommandHistory();
    rows[0]!.data = "two";
    history.execute(new EditTextCommand(rows, "r1", "one", "two"));
    rows[0]!.data = "three";
    history.execute(new EditTextCommand(rows, "r1", "two", "three"));
    expect(history.past).toHaveLength(1);
    history.execute(new EditTextCommand(rows, "r2", "x", "y"));
    expect(history.past).toHaveLength(2);
    history.undo();
    history.undo();
    expect(rows.map((r) => r.data)).toEqual(["one", "x"]);
    history.redo();
    expect(rows[0]!.data).toBe("three");
  });

  it("a revert absorbed into the previous edit still writes the old text back", () => {
    const rows: Row[] = [{ id: "r1", type: "text", data: "a" }];
    const history = new CommandHistory();
    history.execute(new EditTextCommand(rows, "r1", "", "a"));
    rows[0]!.data = "ab"; // typed directly while editing
    history.execute(new EditTextCommand(rows, "r1", "ab", "a"));
    expect(rows[0]!.data).toBe("a");
    history.undo();
    expect(rows[0]!.data).toBe("");
  });

  it("does nothing on a row that is gone", () => {
    const rows: Row[] = [];
    new EditTextCommand(rows, "gone", "a", "b").execute();
    expect(rows).toEqual([]);
  });
});
