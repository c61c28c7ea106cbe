// Helpers shared by the module tests.
import { tokensToData, type Token } from "../../book";
import { cellsFromDots, type Translator } from "../types";

/** Cells written as in the tables: dot strings separated by commas ("6, 125, 23"). */
export const dots = (list: string): string => cellsFromDots(list.replace(/,/g, " "));

/** Shows each run handed to the translator, so run boundaries are visible. */
export const runTranslator: Translator = {
  id: "runs",
  displayName: "Runs",
  translate: (text) => `[${text}]`,
};

export const ch = (character: string): Token => ({ type: "char", character });
export const ctl = (control: string): Token => ({ type: "control", control });

/** Row data in the token form for a list of tokens. */
export const data = (...tokens: Token[]): string => tokensToData(tokens);
