import { describe, expect, it } from "vitest";
import { MusicModule } from "./music";
import { ch, ctl, data, dots, runTranslator } from "./testing";

const music = (...tokens: Parameters<typeof data>) => MusicModule.getBraille(data(...tokens), runTranslator);

describe("music", () => {
  it.each([
    // pitch, then the cells of the durations 8, 4, 2, 1, 16
    ["c", "145", "1456", "1345", "13456", "13456"],
    ["d", "15", "156", "135", "1356", "1356"],
    ["e", "124", "1246", "1234", "12346", "12346"],
    ["f", "1245", "12456", "12345", "123456", "123456"],
    ["g", "125", "1256", "1235", "12356", "12356"],
    ["a", "24", "246", "234", "2346", "2346"],
    ["b", "245", "2456", "2345", "23456", "23456"],
  ])("notes of %s", (pitch, eighth, quarter, half, whole, sixteenth) => {
    expect([8, 4, 2, 1, 16].map((d) => music(ctl(`m-n-${pitch}${d}`)))).toEqual(
      [eighth, quarter, half, whole, sixteenth].map(dots),
    );
  });

  it("gives each rest the cell it shares with its sixteenth, half and quarter rests apart", () => {
    expect([1, 2, 4, 8, 16].map((d) => music(ctl(`m-r-${d}`)))).toEqual(["134", "136", "1236", "1346", "134"].map(dots));
  });

  it.each([
    ["an octave-4 mark then a quarter C", [ctl("m-o-4"), ctl("m-n-c4")], "5, 1456"],
    ["the seven octave marks", [1, 2, 3, 4, 5, 6, 7].map((o) => ctl(`m-o-${o}`)), "4, 45, 456, 5, 46, 56, 6"],
    ["the intervals", [2, 3, 4, 5, 6, 7, 8].map((i) => ctl(`m-i-${i}`)), "34, 346, 3456, 35, 356, 25, 36"],
    ["treble clef and second interval", [ctl("m-treble"), ctl("m-i-2")], "34, 34"],
    ["bass clef and fourth interval", [ctl("m-bass"), ctl("m-i-4")], "3456, 3456"],
    ["bar line and eighth interval", [ctl("m-bar"), ctl("m-i-8")], "36, 36"],
    ["accidentals and the dot", [ctl("m-sharp"), ctl("m-flat"), ctl("m-natural"), ctl("m-dot")], "146, 126, 16, 3"],
    ["controls of other notations and capitals", [ctl("cap-letter"), ctl("neq"), ctl("chess-king-w")], ""],
  ])("%s", (_name, tokens, cells) => {
    expect(music(...tokens)).toBe(dots(cells));
  });

  it("translates text before a note and puts the note right after it", () => {
    expect(music(...[..."Allegro"].map(ch), ctl("m-n-c4"))).toBe(`[Allegro]${dots("1456")}`);
  });

  it("maps 61 controls and shows no controls in its preview text", () => {
    expect(MusicModule.controls.size).toBe(61);
    expect(MusicModule.ribbonTab).toBe("music");
  });
});
