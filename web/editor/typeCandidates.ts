// The type cell's choice of row types by typed text.
import { ModuleRegistry, type RowModuleInfo } from "../braille";

/** Registered types whose localised or English name contains the query; all of them for an empty query. */
export function typeCandidates(query: string, open = true, modules: RowModuleInfo[] = ModuleRegistry.list()): RowModuleInfo[] {
  const q = query.toLowerCase();
  if (!open || q === "") return modules;
  return modules.filter((m) => m.name.toLowerCase().includes(q) || m.displayName.toLowerCase().includes(q));
}

/**
 * The type a type cell commits when it loses the focus: "text" for a blank
 * query, an exact name match, else the highlighted candidate; null keeps the type.
 */
export function typeForQuery(query: string, highlight: number, modules: RowModuleInfo[] = ModuleRegistry.list()): string | null {
  if (query.trim() === "") return "text";
  const q = query.toLowerCase();
  const exact = modules.find((m) => m.name.toLowerCase() === q || m.displayName.toLowerCase() === q);
  if (exact) return exact.type;
  return pickCandidate(typeCandidates(query, true, modules), highlight);
}

export function pickCandidate(candidates: RowModuleInfo[], highlight: number): string | null {
  if (candidates.length === 0) return null;
  return (candidates[highlight] ?? candidates[0]!).type;
}
