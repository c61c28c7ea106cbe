// Who brought the panel forward. Unconfigured, the panel opens its settings by
// itself when the user shows it, but not when the program shows it for what it
// put there (a local OCR proposal): that would interrupt someone who never
// asked for the assistant.
import { panelLayout } from "../../panels";

let shownPanels = 0;
let programShowing = false;

/** Shows the Assistant panel for something the program put in it; its settings do not open by themselves. */
export function bringAssistantPanelForward(): void {
  // A panel already on screen is not shown anew, so there is no showing to mark.
  programShowing = shownPanels === 0;
  panelLayout.open("assistant");
}

/** As the panel is drawn: whether the program showed it; the mark is used up. */
export function takeProgramShowing(): boolean {
  const was = programShowing;
  programShowing = false;
  return was;
}

/** Counts the panel as on screen until the returned function is called. */
export function panelShown(): () => void {
  shownPanels++;
  return () => {
    shownPanels--;
  };
}
