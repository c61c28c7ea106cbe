// The tasks of the selected page: their order, names and archetypes.
import { useEffect, useRef, useState } from "preact/hooks";
import { runKey, shortcutOf } from "../editor";
import { formatDescriptor, formatMessage, formatNumber } from "../i18n";
import { RenameField } from "../panels";
import { archetypeRegistry } from "./archetypes";
import { IMPORT_TASKS_KEY_SCOPE, type SelectedTask } from "./importActions";
import { importSession, type ImportPage, type ImportTask } from "./session";

/** A task's own button; its click does not also select the task. */
function TaskButton(props: { label: string; title: string; name?: string; disabled?: boolean; onClick(): void }) {
  return (
    <button
      type="button"
      class="import-tasks__btn"
      title={props.title}
      aria-label={props.name ?? props.title}
      disabled={props.disabled}
      onClick={(e) => {
        e.stopPropagation();
        props.onClick();
      }}
    >
      {props.label}
    </button>
  );
}

export function ImportTaskList({ page }: { page: ImportPage }) {
  const selectedId = importSession.selectedTaskId.value;
  const archetypes = archetypeRegistry.list();
  const [renaming, setRenaming] = useState<string | null>(null);
  const list = useRef<HTMLUListElement>(null);
  const tasks = page.tasks;

  useEffect(() => {
    list.current?.querySelector('[aria-selected="true"]')?.scrollIntoView?.({ block: "nearest" });
  }, [selectedId]);

  const endRename = (task: ImportTask, name: string | null) => {
    setRenaming(null);
    // A blank name keeps the old one.
    if (name !== null) importSession.updateTask(page.id, task.id, { name });
    list.current?.focus();
  };

  const onKeyDown = (e: KeyboardEvent) => {
    // Keys of the choices and buttons inside an option stay theirs.
    if (e.target !== e.currentTarget || renaming) return;
    const index = tasks.findIndex((t) => t.id === selectedId);
    if (index < 0) return;
    const task = tasks[index];
    const selected: SelectedTask = { pageId: page.id, taskId: task.id, rename: () => setRenaming(task.id) };
    if (runKey(IMPORT_TASKS_KEY_SCOPE, e, { typing: false, field: false }, selected)) return;
    // The arrows move through the tasks.
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      const step = e.key === "ArrowDown" ? 1 : -1;
      e.preventDefault();
      if (tasks[index + step]) importSession.selectTask(tasks[index + step].id);
    }
  };

  return (
    <div class="import-tasks">
      <div class="import-tasks__header">
        <span>{formatMessage("import.tasks.header", "Tasks on this page")}</span>
        <span class="import-tasks__count">{formatNumber(tasks.length)}</span>
      </div>
      {tasks.length === 0 ? (
        <p class="import-tasks__empty">
          {formatMessage("import.tasks.empty", "No tasks: the whole page becomes one document. Drag on the page to mark tasks.")}
        </p>
      ) : (
        <ul
          ref={list}
          class="import-tasks__list"
          role="listbox"
          tabIndex={0}
          aria-label={formatMessage("import.tasks.list", "Tasks")}
          aria-activedescendant={selectedId && tasks.some((t) => t.id === selectedId) ? `import-task-${selectedId}` : undefined}
          onKeyDown={onKeyDown}
        >
          {tasks.map((task, index) => (
            <li
              key={task.id}
              id={`import-task-${task.id}`}
              class={task.id === selectedId ? "import-tasks__item import-tasks__item--selected" : "import-tasks__item"}
              role="option"
              aria-selected={task.id === selectedId}
              // Named by the task, not by the texts of the controls inside.
              aria-label={task.name}
              onClick={() => importSession.selectTask(task.id)}
              onDblClick={() => setRenaming(task.id)}
            >
              <span class="import-tasks__pos">{formatNumber(index + 1)}</span>
              {renaming === task.id ? (
                <RenameField
                  name={task.name}
                  label={formatMessage("import.tasks.rename", "Task name")}
                  class="import-tasks__rename"
                  onFinish={(name) => endRename(task, name)}
                />
              ) : (
                <span
                  class="import-tasks__name"
                  title={formatMessage("import.tasks.renameHint", "Double-click or {key} to rename", { key: shortcutOf("import.renameTask") ?? "" })}
                >
                  {task.name}
                </span>
              )}
              <select
                class="import-tasks__archetype"
                aria-label={formatMessage("ribbon.book.archetype", "Archetype")}
                value={task.archetypeId ?? ""}
                // Choosing an archetype does not also select the task.
                onClick={(e) => e.stopPropagation()}
                onChange={(e) => importSession.updateTask(page.id, task.id, { archetypeId: e.currentTarget.value })}
              >
                <option value="">{formatMessage("import.tasks.noArchetype", "(no archetype)")}</option>
                {archetypes.map((archetype) => (
                  <option key={archetype.id} value={archetype.id} title={formatDescriptor(archetype.description)}>
                    {formatDescriptor(archetype.name)}
                  </option>
                ))}
              </select>
              <TaskButton
                label="▲"
                title={formatMessage("common.moveUp", "Move up")}
                disabled={index === 0}
                onClick={() => importSession.moveTask(page.id, task.id, -1)}
              />
              <TaskButton
                label="▼"
                title={formatMessage("common.moveDown", "Move down")}
                disabled={index === tasks.length - 1}
                onClick={() => importSession.moveTask(page.id, task.id, 1)}
              />
              <TaskButton
                label="✕"
                title={formatMessage("common.remove", "Remove")}
                name={formatMessage("import.tasks.remove", "Remove task")}
                onClick={() => importSession.removeTask(page.id, task.id)}
              />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
