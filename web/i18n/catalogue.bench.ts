// What a Czech start costs more than an English one: building the Czech table,
// and compiling the messages of the first frame under "cs" rather than "en".
import { IntlMessageFormat } from "intl-messageformat";
import { bench, describe } from "vitest";
import { czechCatalogue } from "./cs";

const texts = Object.values(czechCatalogue());

describe("Czech table", () => {
  bench(`build (${texts.length} entries)`, () => {
    czechCatalogue();
  });
});

describe(`compile all ${texts.length} Czech texts`, () => {
  bench("under en", () => {
    for (const text of texts) new IntlMessageFormat(text, "en");
  });
  bench("under cs", () => {
    for (const text of texts) new IntlMessageFormat(text, "cs");
  });
});
