// The keyboard shortcuts dialog: the shortcut table group by group, then the
// keys that later layers registered with sections of their own.
import { Fragment } from "preact";
import { formatDescriptor, formatMessage } from "../i18n";
import { DialogFrame } from "../output";
import { actionRegistry, shortcutOf } from "./actions";
import { sectionedShortcutLines, sectionKey, sectionTitle, shortcutGroups, shortcutLines } from "./shortcuts";

/**
 * The keys of a line, each to be kept on one line: a list of keys breaks only
 * after its separators ("Ctrl+Z / Ctrl+Y", "F4, F6 – F10"), never inside a key.
 */
function keyParts(keys: string): string[] {
  return keys.split(/(?<=[/,]) +/);
}

export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  const lines = [...shortcutLines(shortcutOf), ...sectionedShortcutLines(actionRegistry.list())];
  const title = formatMessage("shortcuts.title", "Keyboard shortcuts");
  // The list scrolls under the title and the Close button, and takes the focus, so that the keys scroll it from the top.
  return (
    <DialogFrame class="shortcuts-dialog print-dialog" title={title} initialFocus=".shortcuts-dialog__scroll" onClose={onClose}>
      <div class="shortcuts-dialog__scroll" tabIndex={0} role="region" aria-label={title}>
        <div class="shortcuts-dialog__groups">
          {shortcutGroups(lines).map(({ group, entries }) => (
            <section key={sectionKey(group)} class="shortcuts-dialog__group">
              <h3>{formatDescriptor(sectionTitle(group))}</h3>
              <table>
                <tbody>
                  {entries.map((s) => (
                    <tr key={s.keys + s.description.id}>
                      <td>
                        <kbd>
                          {keyParts(s.keys).map((part, i) => (
                            <Fragment key={i}>
                              {i > 0 && " "}
                              <span class="shortcuts-dialog__key">{part}</span>
                            </Fragment>
                          ))}
                        </kbd>
                      </td>
                      <td>{formatDescriptor(s.description)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </section>
          ))}
        </div>
      </div>
      <div class="print-dialog__actions">
        <button type="button" class="print-dialog__btn print-dialog__btn--ok" onClick={onClose}>
          {formatMessage("common.close", "Close")}
        </button>
      </div>
    </DialogFrame>
  );
}
