// The rows selected in the editor grid: ids only, in the order they were added.
import { computed, signal } from "@preact/signals";

export class RowSelection {
  readonly selectedIds = signal<ReadonlySet<string>>(new Set());
  anchorId: string | null = null;
  readonly hasSelection = computed(() => this.selectedIds.value.size > 0);
  readonly selectionCount = computed(() => this.selectedIds.value.size);

  selectOne(id: string): void {
    this.selectedIds.value = new Set([id]);
    this.anchorId = id;
  }

  toggle(id: string): void {
    const next = new Set(this.selectedIds.value);
    if (next.has(id)) {
      next.delete(id);
      if (this.anchorId === id) this.anchorId = null;
    } else {
      next.add(id);
      this.anchorId = id;
    }
    this.selectedIds.value = next;
  }

  selectRange(orderedIds: readonly string[], id: string): void {
    if (this.anchorId === null) {
      this.selectOne(id);
      return;
    }
    const i = orderedIds.indexOf(this.anchorId);
    const j = orderedIds.indexOf(id);
    if (i < 0 || j < 0) return;
    this.selectedIds.value = new Set(orderedIds.slice(Math.min(i, j), Math.max(i, j) + 1));
  }

  clear(): void {
    this.selectedIds.value = new Set();
    this.anchorId = null;
  }

  isSelected(id: string): boolean {
    return this.selectedIds.value.has(id);
  }

  getSelectedIds(): string[] {
    return [...this.selectedIds.value];
  }
}

export const rowSelection = new RowSelection();
