// The keyboard shortcuts dialog: the shortcut table group by group, then the
// keys that later layers registered with sections of their own.
import { formatDescriptor, formatMessage } from "../i18n";
import { DialogFrame } from "../output";
import { actionRegistry, shortcutOf } from "./actions";
import { sectionedShortcutLines, sectionKey, sectionTitle, shortcutGroups, shortcutLines } from "./shortcuts";

export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  const lines = [...shortcutLines(shortcutOf), ...sectionedShortcutLines(actionRegistry.list())];
  return (
    <DialogFrame class="shortcuts-dialog print-dialog" title={formatMessage("shortcuts.title", "Keyboard shortcuts")} onClose={onClose}>
      <div class="shortcuts-dialog__groups">
        {shortcutGroups(lines).map(({ group, entries }) => (
          <section key={sectionKey(group)} class="shortcuts-dialog__group">
            <h3>{formatDescriptor(sectionTitle(group))}</h3>
            <table>
              <tbody>
                {entries.map((s) => (
                  <tr key={s.keys + s.description.id}>
                    <td>
                      <kbd>{s.keys}</kbd>
                    </td>
                    <td>{formatDescriptor(s.description)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        ))}
      </div>
      <div class="print-dialog__actions">
        <button type="button" class="print-dialog__btn print-dialog__btn--ok" onClick={onClose}>
          {formatMessage("common.close", "Close")}
        </button>
      </div>
    </DialogFrame>
  );
}
