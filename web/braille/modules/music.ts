import { createNotationModule, dotsMap } from "./notation";
import type { RowModuleRegistry } from "./registry";

// A note's cell is its pitch's dots together with its duration's dots.
const PITCH_DOTS: [pitch: string, dots: string][] = [
  ["c", "145"], ["d", "15"], ["e", "124"], ["f", "1245"], ["g", "125"], ["a", "24"], ["b", "245"],
];
// Whole and sixteenth notes of one pitch share a cell.
const DURATION_DOTS: [value: number, dots: string][] = [
  [1, "36"], [2, "3"], [4, "6"], [8, ""], [16, "36"],
];

function noteEntries(): [string, string][] {
  const out: [string, string][] = [];
  for (const [value, durationDots] of DURATION_DOTS) {
    for (const [pitch, pitchDots] of PITCH_DOTS) out.push([`m-n-${pitch}${value}`, pitchDots + durationDots]);
  }
  return out;
}

export const MusicModule = createNotationModule({
  type: "music",
  displayName: "Music",
  ribbonTab: "music",
  controls: dotsMap([
    ...noteEntries(),
    // A rest's cell is shared by a value and its sixteenth, as the notes' are.
    ["m-r-1", "134"], ["m-r-2", "136"], ["m-r-4", "1236"], ["m-r-8", "1346"], ["m-r-16", "134"],
    // Octave 4 (middle C) is dot 5.
    ["m-o-1", "4"], ["m-o-2", "45"], ["m-o-3", "456"], ["m-o-4", "5"],
    ["m-o-5", "46"], ["m-o-6", "56"], ["m-o-7", "6"],
    ["m-sharp", "146"], ["m-flat", "126"], ["m-natural", "16"],
    ["m-i-2", "34"], ["m-i-3", "346"], ["m-i-4", "3456"], ["m-i-5", "35"],
    ["m-i-6", "356"], ["m-i-7", "25"], ["m-i-8", "36"],
    ["m-treble", "34"], ["m-bass", "3456"], ["m-dot", "3"], ["m-bar", "36"],
  ]),
});

export function registerMusicModule(registry: RowModuleRegistry): void {
  registry.register(MusicModule);
}
