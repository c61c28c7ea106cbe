import { dataToText, dataToTokens, TOKEN_DATA_PREFIX } from "../../book";

/** Display text of row data: characters kept, a fill-in gap as U+2588, other controls dropped. */
export const decodedText = dataToText;

/**
 * The characters of row data that is taken as stored (raw braille, LaTeX,
 * source notes). Plain data comes back unchanged; data in the token form
 * gives its characters only, so the "TE1" JSON never reaches the braille.
 */
export function literalText(data: string): string {
  if (!data.startsWith(TOKEN_DATA_PREFIX)) return data;
  let text = "";
  for (const token of dataToTokens(data)) {
    if (token.type === "char") text += token.character;
  }
  return text;
}
