// @vitest-environment happy-dom
import { render } from "preact";
import { describe, expect, it } from "vitest";
import { RibbonButton } from "./ribbonWidgets";

describe("ribbon button label", () => {
  it.each<[string, string | undefined, string[]]>([
    ["Index Braille (ibPrint)", "printer", ["Index Braille", "(ibPrint)"]],
    ["Tisk a reliéfní tisk…", "properties", ["Tisk a", "reliéfní tisk…"]],
    ["Save as", "saveAs", ["Save", "as"]],
    ["Importovat", "import", []],
    // A button without an icon keeps its label on one line.
    ["Více typů", undefined, []],
  ])("%s is cut into the lines %j for a narrow ribbon", (label, icon, lines) => {
    const root = document.createElement("div");
    render(<RibbonButton icon={icon} label={label} />, root);
    const shown = root.querySelector(".ribbon-btn__label")!;
    expect([...shown.querySelectorAll(".ribbon-btn__line")].map((l) => l.textContent)).toEqual(lines);
    // Read as one, the label is the whole text: the button's name.
    expect(shown.textContent).toBe(label);
    render(null, root);
  });
});
