// Reading the autosave's book record back. It is outside input: any part of it may
// be of the wrong type, shared, repeated or cyclic (structured clones keep cycles),
// and reading it must still end and keep every intact document.
import type { DocumentNode, SourceImage } from "./model";

/** What the autosave remembers of the book file beside the rows. */
export interface FileState {
  modified: boolean;
  filePath: string | null;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The stored fields, each read as "not modified, no path" when absent or of the wrong type. */
export function fileStateOf(stored: unknown): FileState {
  if (!isRecord(stored)) return { modified: false, filePath: null };
  const path = stored.filePath;
  return { modified: stored.modified === true, filePath: typeof path === "string" && path !== "" ? path : null };
}

const ROTATIONS: readonly number[] = [0, 90, 180, 270];

/** A stored source; its image type is left empty when not a text, for the stored image to give it. */
function sourceOf(value: unknown): SourceImage | undefined {
  if (!isRecord(value) || typeof value.assetId !== "string") return undefined;
  const size = (n: unknown) => (typeof n === "number" && Number.isFinite(n) && n >= 0 ? n : 0);
  const source: SourceImage = {
    assetId: value.assetId,
    mime: typeof value.mime === "string" ? value.mime : "",
    width: size(value.width),
    height: size(value.height),
    rotation: (ROTATIONS.includes(value.rotation as number) ? value.rotation : 0) as SourceImage["rotation"],
  };
  if (typeof value.name === "string") source.name = value.name;
  return source;
}

/**
 * The document tree of a stored skeleton, without rows. Each id is taken once: a
 * repeated id, a node met again and a node inside its own sub-tree are skipped,
 * and sub-documents of a skipped entry not met yet take its place. Each stored
 * child list is walked at most once, so any stored graph is read in bounded time.
 */
export function treeFromSkeleton(roots: unknown, repairs: string[]): DocumentNode[] {
  const top: DocumentNode[] = [];
  if (roots === undefined || roots === null) return top;
  if (!Array.isArray(roots)) {
    repairs.push("the document list is not a list; its documents were looked up by their records");
    return top;
  }
  const seen = new Set<string>();
  const walked = new Set<unknown[]>([roots]);
  const stack: { list: unknown[]; at: number; into: DocumentNode[] }[] = [{ list: roots, at: 0, into: top }];
  const descend = (children: unknown, into: DocumentNode[]) => {
    if (!Array.isArray(children) || walked.has(children)) return;
    walked.add(children);
    stack.push({ list: children, at: 0, into });
  };
  while (stack.length > 0) {
    const frame = stack[stack.length - 1]!;
    if (frame.at >= frame.list.length) {
      stack.pop();
      continue;
    }
    const entry = frame.list[frame.at++];
    if (!isRecord(entry) || typeof entry.id !== "string") {
      repairs.push("a document entry without an id was skipped");
      continue;
    }
    if (seen.has(entry.id)) {
      repairs.push(`document ${entry.id} appears more than once; the repeat was skipped`);
      descend(entry.children, frame.into);
      continue;
    }
    seen.add(entry.id);
    const node: DocumentNode = { id: entry.id, name: typeof entry.name === "string" ? entry.name : "", items: [], children: [] };
    const source = sourceOf(entry.source);
    if (source) node.source = source;
    if (typeof entry.archetypeId === "string") node.archetypeId = entry.archetypeId;
    frame.into.push(node);
    descend(entry.children, node.children);
  }
  return top;
}
