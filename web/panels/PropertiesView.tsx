// The Properties panel: the active document, the book, its page layout and
// the print options, each control writing straight through to its owner.
import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import type { BookStore, Orientation, PageLayout, PageSize } from "../book";
import { ASCII_BRAILLE_TABLES, printSettings, translatorDisplayName, translatorRegistry } from "../braille";
import { uiState } from "../editor";
import type { HostAdapter } from "../host";
import { formatDescriptor, formatMessage, type MessageDescriptor } from "../i18n";
import { activeNodeOf } from "./bookPort";
import { panelLayout } from "./layout";

/** An archetype as the panel shows it. */
export interface ArchetypeInfo {
  readonly id: string;
  readonly name: MessageDescriptor;
  readonly description: MessageDescriptor;
  /** What a run does; "none" has no run. */
  readonly run: string;
}

/** What the shell hands the Properties panel: the book store and the archetypes of the import subsystem. */
export interface PropertiesPanelSource {
  store: Pick<BookStore, "book" | "activeDocId" | "document" | "renameDocument" | "setArchetype" | "updateMeta" | "updateLayout">;
  archetypes: { list(): readonly ArchetypeInfo[]; get(id: string): ArchetypeInfo | undefined };
  /** The run button's label for an archetype id, or for none. */
  runLabel(archetypeId: string | undefined): string;
  /** Runs the document's archetype on its source image. */
  runArchetype(host: HostAdapter, announce: (message: string) => void, documentId: string): Promise<void> | void;
}

export interface PropertiesViewProps extends PropertiesPanelSource {
  host: HostAdapter;
  announce: (message: string) => void;
}

const PAGE_SIZES: readonly PageSize[] = ["A4", "A5", "Letter"];
const MARGIN_CAPTIONS = [
  () => formatMessage("props.margin.top", "Top"),
  () => formatMessage("props.margin.right", "Right"),
  () => formatMessage("props.margin.bottom", "Bottom"),
  () => formatMessage("props.margin.left", "Left"),
];

/** A typed length in whole millimetres or cells: the integer prefix, 0 when there is none, never below 0. */
function wholeNumber(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? 0 : Math.max(0, value);
}

function Section({ title, children }: { title: string; children: ComponentChildren }) {
  return (
    <details class="props-panel__section" open>
      <summary>{title}</summary>
      {children}
    </details>
  );
}

function Field({ caption, children }: { caption: string; children: ComponentChildren }) {
  return (
    <label class="props-panel__field">
      <span class="props-panel__caption">{caption}</span>
      {children}
    </label>
  );
}

/**
 * A number field that writes at every input. While it has the focus it keeps
 * what is typed ("12." on the way to "12.7"); otherwise it shows the stored value.
 */
function NumberField(props: { value: number; min: number; short?: boolean; onValue(value: number): void }) {
  const input = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    const element = input.current;
    if (element && document.activeElement !== element && element.value !== String(props.value)) element.value = String(props.value);
  });
  return (
    <input
      ref={input}
      type="number"
      min={props.min}
      class={props.short ? "props-panel__input--short" : undefined}
      defaultValue={String(props.value)}
      onInput={(e) => props.onValue(wholeNumber(e.currentTarget.value))}
      onBlur={(e) => {
        if (e.currentTarget.value !== String(props.value)) e.currentTarget.value = String(props.value);
      }}
    />
  );
}

export function PropertiesView({ host, announce, store, archetypes, runLabel, runArchetype }: PropertiesViewProps) {
  void store.document.value;
  const book = store.book.value;
  const node = activeNodeOf(store);
  const layout = book.layout;
  const setLayout = (fields: Partial<PageLayout>) => store.updateLayout(fields);
  const archetypeId = node?.archetypeId;
  const archetype = archetypeId ? archetypes.get(archetypeId) : undefined;
  const hasSource = Boolean(node?.source);

  const showSource = () => {
    panelLayout.open("source");
    announce(formatMessage("panel.announce.shown", "{title} panel shown", { title: formatMessage("panel.source", "Source") }));
  };

  const runTitle = !hasSource
    ? formatMessage("props.runNeedsSource", "The document needs a source image")
    : !archetype
      ? formatMessage("ribbon.book.runNeedsArchetype", "Choose an archetype first")
      : formatMessage("ribbon.book.runTitle", "{description} — the result is a proposal in the Assistant panel", {
          description: formatDescriptor(archetype.description),
        });
  const canRun = Boolean(node && hasSource && archetype && archetype.run !== "none");

  return (
    <div class="props-panel" role="region" aria-label={formatMessage("panel.properties", "Properties")}>
      {node && (
        <Section title={formatMessage("props.document", "Document")}>
          <Field caption={formatMessage("props.name", "Name")}>
            <input type="text" value={node.name} onInput={(e) => store.renameDocument(node.id, e.currentTarget.value)} />
          </Field>
          <Field caption={formatMessage("ribbon.book.archetype", "Archetype")}>
            <select
              value={archetypeId ?? ""}
              title={
                archetype
                  ? formatDescriptor(archetype.description)
                  : formatMessage("ribbon.book.archetypeTitle", "How this exercise is turned into rows")
              }
              onChange={(e) => store.setArchetype(node.id, e.currentTarget.value || undefined)}
            >
              <option value="">{formatMessage("common.none", "(none)")}</option>
              {archetypes.list().map((a) => (
                <option key={a.id} value={a.id} title={formatDescriptor(a.description)}>
                  {formatDescriptor(a.name)}
                </option>
              ))}
            </select>
          </Field>
          {archetype && <p class="props-panel__hint">{formatDescriptor(archetype.description)}</p>}
          <p class="props-panel__line">
            {formatMessage("props.rowCount", "{count, plural, one {# row} other {# rows}}", { count: node.items.length }) + " · "}
            <button type="button" class="props-panel__link" onClick={showSource}>
              {hasSource
                ? formatMessage("props.sourceImage", "source image")
                : formatMessage("props.addSourceImage", "add a source image…")}
            </button>
          </p>
          <button
            type="button"
            class="props-panel__run"
            disabled={!canRun}
            title={runTitle}
            onClick={() => {
              if (canRun) void runArchetype(host, announce, node.id);
            }}
          >
            <span aria-hidden="true">▶ </span>
            {runLabel(archetype?.id)}
          </button>
        </Section>
      )}

      <Section title={formatMessage("props.book", "Book")}>
        <Field caption={formatMessage("props.name", "Name")}>
          <input type="text" value={book.name} onInput={(e) => store.updateMeta({ name: e.currentTarget.value })} />
        </Field>
        <Field caption={formatMessage("props.author", "Author")}>
          <input type="text" value={book.author} onInput={(e) => store.updateMeta({ author: e.currentTarget.value })} />
        </Field>
        <Field caption={formatMessage("props.translator", "Braille translator (language)")}>
          <select
            value={uiState.activeTranslatorId.value}
            title={formatMessage("props.translatorTitle", "Saved with the book; used by the Braille column, print and export")}
            onChange={(e) => store.updateMeta({ translatorId: e.currentTarget.value })}
          >
            {translatorRegistry.list().map((t) => (
              <option key={t.id} value={t.id}>
                {translatorDisplayName(t)}
              </option>
            ))}
          </select>
        </Field>
      </Section>

      <Section title={formatMessage("props.page", "Page (whole book)")}>
        <div class="props-panel__grid2">
          <Field caption={formatMessage("props.pageSize", "Size")}>
            <select value={layout.pageSize} onChange={(e) => setLayout({ pageSize: e.currentTarget.value as PageSize })}>
              {PAGE_SIZES.map((size) => (
                <option key={size} value={size}>
                  {size}
                </option>
              ))}
            </select>
          </Field>
          <Field caption={formatMessage("props.orientation", "Orientation")}>
            <select value={layout.orientation} onChange={(e) => setLayout({ orientation: e.currentTarget.value as Orientation })}>
              <option value="portrait">{formatMessage("props.portrait", "Portrait")}</option>
              <option value="landscape">{formatMessage("props.landscape", "Landscape")}</option>
            </select>
          </Field>
        </div>
        <div class="props-panel__caption">{formatMessage("props.margins", "Margins (mm)")}</div>
        <div class="props-panel__grid4">
          {MARGIN_CAPTIONS.map((caption, i) => (
            <Field key={i} caption={caption()}>
              <NumberField
                value={layout.margins[i]}
                min={0}
                onValue={(value) => {
                  const margins = [...store.book.peek().layout.margins] as PageLayout["margins"];
                  margins[i] = value;
                  setLayout({ margins });
                }}
              />
            </Field>
          ))}
        </div>
        <Field caption={formatMessage("props.charsPerLine", "Braille characters per line")}>
          <NumberField value={layout.maxCharsPerLine} min={1} short onValue={(value) => setLayout({ maxCharsPerLine: value })} />
        </Field>
      </Section>

      <Section title={formatMessage("props.print", "Print & emboss")}>
        <Field caption={formatMessage("props.asciiTable", "ASCII Braille table (BRF, embossers)")}>
          <select value={printSettings.tableId.value} onChange={(e) => printSettings.setTableId(e.currentTarget.value)}>
            {ASCII_BRAILLE_TABLES.map((t) => (
              <option key={t.id} value={t.id}>
                {t.name}
              </option>
            ))}
          </select>
        </Field>
        <label class="props-panel__field props-panel__check">
          <input type="checkbox" checked={printSettings.flipX.value} onChange={(e) => printSettings.setFlipX(e.currentTarget.checked)} />
          <span>{formatMessage("props.flipX", "Flip X axis of NC output (emboss bundle)")}</span>
        </label>
      </Section>
    </div>
  );
}
