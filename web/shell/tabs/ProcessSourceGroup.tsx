// The Book tab's "Process source" group: the active document's archetype and
// the button that runs it on the document's source image.
import { assistantSession } from "../../assistant";
import { bookStore, type DocumentNode } from "../../book";
import { ActionButton, RibbonGroup, RibbonSelect, type SelectOption, type TabProps } from "../../editor";
import { formatDescriptor, formatMessage } from "../../i18n";
import { archetypeDisplayName, archetypeRegistry, archetypeRunLabel, findArchetype } from "../../import";

/**
 * Whether the run button can be pressed, and its tooltip. Every run proposes
 * through the assistant's conversation, so none runs before the session exists.
 */
export function runButtonState(node: DocumentNode, sessionStarted = assistantSession !== null): { enabled: boolean; title: string } {
  const archetype = findArchetype(node.archetypeId);
  if (!node.source) {
    return { enabled: false, title: formatMessage("ribbon.book.runNeedsSource", "The document needs a source image (Source panel)") };
  }
  if (!archetype) return { enabled: false, title: formatMessage("ribbon.book.runNeedsArchetype", "Choose an archetype first") };
  if (!sessionStarted) {
    return {
      enabled: false,
      title: formatMessage("ribbon.book.runNeedsAssistant", "Runs propose through the assistant, which is not available in this build"),
    };
  }
  return {
    enabled: archetype.run !== "none",
    title: formatMessage("ribbon.book.runTitle", "{description} — the result is a proposal in the Assistant panel", {
      description: formatDescriptor(archetype.description),
    }),
  };
}

export function ProcessSourceGroup({ host, announce }: TabProps) {
  // Shows the active document: follows the tree and which document is active.
  void bookStore.book.value;
  void bookStore.activeDocId.value;
  const node = bookStore.activeNode;
  const archetypes = archetypeRegistry.list();
  const chosen = findArchetype(node.archetypeId);
  const value = node.archetypeId ?? "";
  const options: SelectOption[] = [
    { value: "", label: formatMessage("common.none", "(none)") },
    ...archetypes.map((a) => ({ value: a.id, label: formatDescriptor(a.name), title: formatDescriptor(a.description) })),
  ];
  // An archetype this build does not know still shows, under its id.
  if (value !== "" && !chosen) options.push({ value, label: archetypeDisplayName(value) });
  const run = runButtonState(node);

  return (
    <RibbonGroup label={formatMessage("ribbon.book.processSource", "Process source")} ctx={{ host, announce }}>
      <RibbonSelect
        wide
        label={formatMessage("ribbon.book.archetype", "Archetype")}
        title={chosen ? formatDescriptor(chosen.description) : formatMessage("ribbon.book.archetypeTitle", "How this exercise is turned into rows")}
        value={value}
        options={options}
        // Acts on the document active when the user acts, never on one drawn earlier.
        onChange={(id) => bookStore.setArchetype(bookStore.activeNode.id, id === "" ? undefined : id)}
      />
      <ActionButton action="archetype.run" icon="play" label={archetypeRunLabel(chosen)} title={run.title} />
    </RibbonGroup>
  );
}
