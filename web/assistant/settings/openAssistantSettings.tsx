// The assistant settings dialog shown over whatever is open, for callers
// outside the Assistant panel (the application's Settings dialog).
import type { AssistantHost } from "../../host";
import { showModal } from "../../output";
import { AssistantSettingsDialog } from "./AssistantSettingsDialog";

/** Shows the dialog; resolves with true when the user saved the settings. */
export function openAssistantSettings(host: AssistantHost): Promise<boolean> {
  return showModal<boolean>((done) => <AssistantSettingsDialog host={host} onClose={done} />).then((saved) => saved === true);
}
