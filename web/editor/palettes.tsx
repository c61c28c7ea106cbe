// The contextual tabs' palettes: buttons that insert into the active row's token editor.
import { useState } from "preact/hooks";
import { bookStore, type Token } from "../book";
import { formatMessage } from "../i18n";
import {
  buttonTitle,
  buttonTokens,
  CHEMISTRY_PALETTE,
  MATH_PALETTE,
  MUSIC_LENGTHS,
  MUSIC_PITCHES,
  musicNoteControl,
  musicRestControl,
  PHONETICS_PALETTE,
  SPECIAL_PALETTES,
  type MusicLength,
  type PaletteGroup,
} from "./paletteData";
import { RibbonButton, RibbonGroup } from "./ribbonWidgets";
import { uiState } from "./uiState";

/** Hands a token to the active row's editor; nothing without one. */
function insertTokenIntoEditor(token: Token): void {
  uiState.editorAPI.peek()?.insertToken(token);
}

function PaletteGroups({ groups }: { groups: PaletteGroup[] }) {
  return (
    <>
      {groups.map((g) => (
        <RibbonGroup key={g.caption.id} label={formatMessage(g.caption.id, g.caption.defaultMessage)} wrap={g.buttons.length > 8}>
          {g.buttons.map((b, i) => (
            <RibbonButton
              key={i}
              icon={b.glyph}
              title={buttonTitle(b)}
              ariaLabel={buttonTitle(b)}
              symbol
              onClick={() => {
                if (b.insert.kind === "palette") uiState.openPalette(b.insert.value);
                else for (const t of buttonTokens(b)) insertTokenIntoEditor(t);
              }}
            />
          ))}
        </RibbonGroup>
      ))}
    </>
  );
}

export const MathPalette = () => <PaletteGroups groups={MATH_PALETTE} />;
export const PhoneticsPalette = () => <PaletteGroups groups={PHONETICS_PALETTE} />;
export const ChemistryPalette = () => <PaletteGroups groups={CHEMISTRY_PALETTE} />;

export function activeRowType(): string | null {
  const cell = uiState.activeCell.value;
  if (!cell) return null;
  void bookStore.document.value;
  const trailing = bookStore.trailingRow.value;
  if (trailing.id === cell.id) return trailing.type;
  return bookStore.activeNode.items.find((r) => r.id === cell.id)?.type ?? null;
}

export function SpecialPalette() {
  const type = activeRowType();
  const groups = type ? SPECIAL_PALETTES[type] : undefined;
  return groups ? <PaletteGroups groups={groups} /> : null;
}

const LENGTH_GLYPHS: Record<MusicLength, string> = { "1": "\u{1D15D}", "2": "\u{1D15E}", "4": "♩", "8": "♪", "16": "♬" };
const lengthName = (l: MusicLength) =>
  ({
    "1": formatMessage("music.whole", "Whole"),
    "2": formatMessage("music.half", "Half"),
    "4": formatMessage("music.quarter", "Quarter"),
    "8": formatMessage("music.eighth", "Eighth"),
    "16": formatMessage("music.sixteenth", "16th"),
  })[l];

const control = (id: string): Token => ({ type: "control", control: id });

export function MusicPalette() {
  const [category, setCategory] = useState<"notes" | "octaves" | "chords">("notes");
  const [length, setLength] = useState<MusicLength>("4");
  const insert = (id: string) => insertTokenIntoEditor(control(id));
  const categories = [
    ["notes", formatMessage("music.notesRests", "Notes & Rests")],
    ["octaves", formatMessage("music.octavesMore", "Octaves & More")],
    ["chords", formatMessage("music.chords", "Chords (Intervals)")],
  ] as const;
  return (
    <>
      <RibbonGroup label={formatMessage("music.category", "Category")} class="ribbon-group--vertical">
        {categories.map(([id, label]) => (
          <RibbonButton key={id} label={label} pressed={category === id} onClick={() => setCategory(id)} />
        ))}
      </RibbonGroup>
      {category === "notes" && (
        <>
          <RibbonGroup label={formatMessage("music.length", "Length")} class="ribbon-group--vertical">
            {MUSIC_LENGTHS.map((l) => (
              <RibbonButton key={l} icon={LENGTH_GLYPHS[l]} title={lengthName(l)} symbol pressed={length === l} onClick={() => setLength(l)} />
            ))}
          </RibbonGroup>
          <RibbonGroup label={formatMessage("music.pitchRest", "Pitch / Rest")} wrap style="max-width:180px">
            {MUSIC_PITCHES.map((p) => (
              <RibbonButton
                key={p}
                icon={p}
                symbol
                title={formatMessage("music.noteTitle", "{note} {duration}", { note: p, duration: lengthName(length) })}
                onClick={() => insert(musicNoteControl(p, length))}
              />
            ))}
            <RibbonButton
              icon="R"
              symbol
              title={formatMessage("music.restTitle", "{duration} rest", { duration: lengthName(length) })}
              onClick={() => insert(musicRestControl(length))}
            />
          </RibbonGroup>
          <RibbonGroup label={formatMessage("music.modified", "Modified")}>
            <RibbonButton icon="." symbol title={formatMessage("music.dottedNote", "Dotted note")} onClick={() => insert("m-dot")} />
            <RibbonButton icon="||" symbol title={formatMessage("music.barLine", "Bar line")} onClick={() => insert("m-bar")} />
          </RibbonGroup>
        </>
      )}
      {category === "octaves" && (
        <>
          <RibbonGroup label={formatMessage("music.octave", "Octave")} wrap style="max-width:140px">
            {[1, 2, 3, 4, 5, 6, 7].map((n) => (
              <RibbonButton key={n} icon={`O${n}`} symbol title={formatMessage("music.octaveTitle", "Octave {n}", { n })} onClick={() => insert(`m-o-${n}`)} />
            ))}
          </RibbonGroup>
          <RibbonGroup label={formatMessage("music.accidentals", "Accidentals")}>
            <RibbonButton icon="♯" symbol title={formatMessage("music.sharp", "Sharp")} onClick={() => insert("m-sharp")} />
            <RibbonButton icon="♭" symbol title={formatMessage("music.flat", "Flat")} onClick={() => insert("m-flat")} />
            <RibbonButton icon="♮" symbol title={formatMessage("music.natural", "Natural")} onClick={() => insert("m-natural")} />
          </RibbonGroup>
          <RibbonGroup label={formatMessage("music.clefs", "Clefs")}>
            <RibbonButton icon={"\u{1D11E}"} symbol title={formatMessage("music.trebleClef", "Treble clef")} onClick={() => insert("m-treble")} />
            <RibbonButton icon={"\u{1D122}"} symbol title={formatMessage("music.bassClef", "Bass clef")} onClick={() => insert("m-bass")} />
          </RibbonGroup>
        </>
      )}
      {category === "chords" && (
        <RibbonGroup label={formatMessage("music.intervals", "Intervals")} wrap style="max-width:140px">
          {[2, 3, 4, 5, 6, 7, 8].map((n) => (
            <RibbonButton key={n} icon={String(n)} symbol title={formatMessage("music.intervalTitle", "Interval {n}", { n })} onClick={() => insert(`m-i-${n}`)} />
          ))}
        </RibbonGroup>
      )}
    </>
  );
}
