// @vitest-environment happy-dom
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { HtmlValidate } from "html-validate";
import { describe, expect, it } from "vitest";

const html = readFileSync(resolve(__dirname, "../index.html"), "utf8");

describe("the page", () => {
  it("is valid HTML", async () => {
    const report = await new HtmlValidate({ extends: ["html-validate:recommended"] }).validateString(html);
    expect(report.results.flatMap((r) => r.messages.map((m) => m.message))).toEqual([]);
  });

  it("holds the language, title, module, stylesheet and an empty mount element", () => {
    expect(html).toMatch(/<link rel="stylesheet" href="[^"]+\.css">/);
    // The parser would try to fetch the stylesheet; the link is checked above.
    const page = new DOMParser().parseFromString(html.replace(/<link [^>]*>/g, ""), "text/html");
    expect(page.documentElement.lang).toBe("en");
    expect(page.title).toBe("Quillet");
    expect(page.querySelector('meta[name="viewport"]')!.getAttribute("content")).toBe("width=device-width, initial-scale=1.0");
    expect(page.querySelector('script[type="module"]')!.getAttribute("src")).toBe("./shell/main.tsx");
    expect(page.body.children.length).toBe(1);
    expect(page.querySelector("#app")!.childNodes.length).toBe(0);
  });
});
