import { describe, expect, it } from "vitest";
import { cellMask } from "../types";
import { RowModuleRegistry } from "./registry";
import {
  CalendarModule,
  ChessModule,
  ComputerModule,
  ElectronicsModule,
  LogicModule,
  PhysicsModule,
  ProgrammingModule,
  ReligiousModule,
  SPECIAL_NOTATION_MODULES,
  StatisticsModule,
  registerNotationModules,
} from "./special";
import { ch, ctl, data, dots, runTranslator } from "./testing";

describe("special notation modules", () => {
  it("registers the twelve in order, each with its map sizes and the special tab", () => {
    const registry = new RowModuleRegistry();
    registerNotationModules(registry);
    expect(
      registry.list().map((m) => {
        const module = SPECIAL_NOTATION_MODULES.find((s) => s.type === m.type)!;
        return [m.type, m.displayName, m.ribbonTab, module.symbols.size, module.controls.size];
      }),
    ).toEqual([
      ["computer", "Computer", "special", 13, 0],
      ["programming", "Programming", "special", 16, 2],
      ["physics", "Physics", "special", 31, 18],
      ["logic", "Logic", "special", 0, 20],
      ["chess", "Chess", "special", 0, 16],
      ["astronomy", "Astronomy", "special", 5, 15],
      ["electronics", "Electronics", "special", 12, 11],
      ["graphs", "Graphs", "special", 0, 23],
      ["statistics", "Statistics", "special", 11, 12],
      ["geographic", "Geographic", "special", 4, 9],
      ["religious", "Religious", "special", 0, 11],
      ["calendar", "Calendar", "special", 3, 1],
    ]);
  });

  it("writes computer brackets as eight-dot cells around the translated text", () => {
    const out = ComputerModule.getBraille("[x]", runTranslator);
    expect(out).toBe(`${dots("2467")}[x]${dots("12458")}`);
    expect([...out].filter((c) => cellMask(c) >= 0).map((c) => c.codePointAt(0)!.toString(16))).toEqual(["286a", "289b"]);
  });

  it("gives the code controls cells in programming rows only", () => {
    const row = data(ctl("code-open"), ch("x"), ctl("code-close"));
    expect(ComputerModule.getBraille(row, runTranslator)).toBe("[x]");
    expect(ProgrammingModule.getBraille(row, runTranslator)).toBe(`${dots("2467")}[x]${dots("12458")}`);
    expect(ProgrammingModule.getBraille("a!b?c;", runTranslator)).toBe(`[a]${dots("2346")}[b]${dots("26")}[c]${dots("23")}`);
  });

  it.each<[string, typeof ChessModule, string, string]>([
    ["white and black kings", ChessModule, data(ctl("chess-king-w"), ctl("chess-king-b")), dots("13, 13")],
    ["a capture and a dash", ChessModule, data(ctl("chess-capture"), ctl("chess-dash")), dots("346, 36")],
    ["a mean before x", StatisticsModule, data(ctl("stat-mean"), ch("x")), `${dots("5, 1346")}[x]`],
    ["om between letters", ReligiousModule, data(ch("a"), ctl("rel-om"), ch("b")), "[a][b]"],
    ["a Greek capital chi (not Latin X)", StatisticsModule, "Χ", dots("46, 14")],
    ["a Latin X", StatisticsModule, "X", "[X]"],
    ["a Greek capital omega", PhysicsModule, "Ω", dots("46, 2456")],
    ["a biconditional", LogicModule, data(ctl("logic-bicond")), dots("2356")],
    ["any control in a computer row", ComputerModule, data(ctl("arr-right"), ctl("neq")), ""],
  ])("%s", (_name, module, row, braille) => {
    expect(module.getBraille(row, runTranslator)).toBe(braille);
  });

  it("writes not-equal as a negated equals sign in every module that maps it", () => {
    const row = data(ctl("neq"));
    for (const module of [PhysicsModule, LogicModule, StatisticsModule]) {
      expect(module.getBraille(row, runTranslator)).toBe(dots("4, 2356"));
    }
  });

  it("writes ≤, ≥ and ≡ as their sign and the equals cell in every module that maps them", () => {
    const cells = { leq: "126, 2356", geq: "345, 2356", "logic-equiv": "456, 2356" };
    const modules = { leq: [PhysicsModule, ElectronicsModule, StatisticsModule], geq: [PhysicsModule, ElectronicsModule, StatisticsModule], "logic-equiv": [LogicModule] };
    for (const control of ["leq", "geq", "logic-equiv"] as const) {
      for (const module of modules[control]) expect([module.type, module.getBraille(data(ctl(control)), runTranslator)]).toEqual([module.type, dots(cells[control])]);
    }
  });

  it("splits a time by the time-colon control, not by a typed colon", () => {
    expect(CalendarModule.getBraille("12:30", runTranslator)).toBe("[12:30]");
    expect(CalendarModule.getBraille(data(ch("1"), ch("2"), ctl("cal-time-colon"), ch("3"), ch("0")), runTranslator)).toBe(
      `[12]${dots("25")}[30]`,
    );
    expect(CalendarModule.getBraille("1/2·3\u20134", runTranslator)).toBe(`[1]${dots("34")}[2]${dots("3")}[3]${dots("36")}[4]`);
  });
});
