// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterAll, expect, it } from "vitest";
import "../assistant";
import { startBookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { uiState } from "../editor";
import { shortcutSections } from "../editor/testing";
import { localeSetting } from "../i18n";
import "../import";
import "../panels";

startBookStore({ restore: false });
registerModules();
registerTranslators();
const root = document.createElement("div");
document.body.append(root);
afterAll(() => {
  act(() => render(null, root));
  uiState.helpOpen.value = false;
});

it("the shortcuts dialog lists the keys of the panels, the assistant and the import dialog, a section for each place", async () => {
  localeSetting.set("en");
  const sections = (await shortcutSections(root)).map(([title, lines]) => [title, lines.map((cells) => cells.join(": "))]);
  // After the table's five groups and the Source panel's section, in the order the layers register them.
  expect(sections.slice(6)).toEqual([
    ["Documents", ["F2: Rename document", "Del: Delete document", "Enter: Go to the document's rows in the editor"]],
    ["Structure", ["Enter / Space: Go to the heading's or page break's row"]],
    ["Pages", ["Enter / Space: Go to the page's first row in the editor"]],
    ["Panels", ["Del: Close the panel whose tab has the focus", "Esc: Fold the panels unfolded in a small window back to their strip"]],
    ["Assistant", ["Enter: Send the message", "Shift+Enter: New line in the message"]],
    ["Import: pages", ["Ctrl+↑ / Ctrl+↓: Move the page up / down", "Del: Remove page"]],
    ["Import: tasks", ["Ctrl+↑ / Ctrl+↓: Move the task up / down", "F2: Rename the task", "Del: Remove task"]],
    [
      "Import: task rectangles",
      [
        "↑ ↓ ← →: Move the rectangle by 10 pixels",
        "Ctrl+↑ ↓ ← →: Move the rectangle by 1 pixel",
        "Shift+↑ ↓ ← →: Move the rectangle's bottom-right corner by 10 pixels",
        "Ctrl+Shift+↑ ↓ ← →: Move the rectangle's bottom-right corner by 1 pixel",
        "Del / Backspace: Remove the rectangle and its task",
      ],
    ],
  ]);
});
