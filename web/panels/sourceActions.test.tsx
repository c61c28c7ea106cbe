// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterAll, expect, it } from "vitest";
import { startBookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { uiState } from "../editor";
import { shortcutSections } from "../editor/testing";
import { localeSetting } from "../i18n";
import "./sourceActions";

startBookStore({ restore: false });
registerModules();
registerTranslators();
const root = document.createElement("div");
document.body.append(root);
afterAll(() => {
  act(() => render(null, root));
  uiState.helpOpen.value = false;
});

it("the shortcuts dialog lists the Source panel's keys in a section of their own, after the table's", async () => {
  localeSetting.set("en");
  const sections = await shortcutSections(root);
  expect(sections.map(([title]) => title)).toEqual(["Editing", "Rows", "Row type", "File", "View", "Source image"]);
  const lines = sections.at(-1)![1];
  expect(lines).toEqual([
    ["Ctrl++", "Zoom in"],
    ["Ctrl+-", "Zoom out"],
    ["Ctrl+0", "Fit to panel"],
  ]);
});
