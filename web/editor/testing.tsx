// Helpers that the editor offers other folders' tests.
import { render } from "preact";
import { act } from "preact/test-utils";
import { EditorArea } from "./EditorArea";
import { uiState } from "./uiState";

export { SPECIAL_PALETTES, TAB_PALETTES } from "./paletteData";

/** Opens the shortcuts dialog in `root`; each section's title and its lines, each line's cells. */
export async function shortcutSections(root: HTMLElement): Promise<[string, string[][]][]> {
  uiState.helpOpen.value = true;
  await act(() => render(<EditorArea host={{} as never} announce={() => {}} />, root));
  return [...root.querySelectorAll(".shortcuts-dialog__group")].map((section) => [
    section.querySelector("h3")!.textContent!,
    [...section.querySelectorAll("tr")].map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent!)),
  ]);
}
