// The import dialog's command keys, in the actions table: the page list, the
// task list and the task rectangles each hear their own and hand the action
// what they have selected. Moving through a list with the arrows stays the
// list's own.
import { actionRegistry, type EditorAction } from "../editor";
import { defineMessage, type MessageDescriptor } from "../i18n";
import { keyEdit } from "./pageView";
import { importSession, type ImportTask } from "./session";

/** The page selected in the page list that heard the key. */
export interface SelectedPage {
  pageId: string;
  index: number;
}

/** The task selected in the task list that heard the key. */
export interface SelectedTask {
  pageId: string;
  taskId: string;
  rename(): void;
}

/** The rectangle selected on the page that heard the key. */
export interface SelectedRectangle {
  pageId: string;
  task: ImportTask;
  pageWidth: number;
  pageHeight: number;
}

export const IMPORT_PAGES_KEY_SCOPE = "importPages";
export const IMPORT_TASKS_KEY_SCOPE = "importTasks";
export const TASK_RECTANGLES_KEY_SCOPE = "importTaskRectangles";

const isArrow = (e: KeyboardEvent) => e.key === "ArrowUp" || e.key === "ArrowDown" || e.key === "ArrowLeft" || e.key === "ArrowRight";
const ctrlUpDown = (e: KeyboardEvent) => e.ctrlKey && (e.key === "ArrowUp" || e.key === "ArrowDown");
const upOrDown = (e: KeyboardEvent | undefined) => (e?.key === "ArrowUp" ? -1 : 1);

const pagesSection = defineMessage("import.keys.pages", "Import: pages");
const tasksSection = defineMessage("import.keys.tasks", "Import: tasks");
const rectanglesSection = defineMessage("import.keys.rectangles", "Import: task rectangles");

const PAGE_ACTIONS: readonly EditorAction<SelectedPage>[] = [
  {
    id: "import.movePage",
    label: defineMessage("import.keys.movePage", "Move the page up / down"),
    shortcut: "Ctrl+↑ / Ctrl+↓",
    keyScope: IMPORT_PAGES_KEY_SCOPE,
    shortcutGroup: pagesSection,
    matches: ctrlUpDown,
    perform: ({ pageId, index }, e) => importSession.movePage(pageId, index + upOrDown(e)),
  },
  {
    id: "import.removePage",
    label: defineMessage("import.removePage", "Remove page"),
    shortcut: "Del",
    keyScope: IMPORT_PAGES_KEY_SCOPE,
    shortcutGroup: pagesSection,
    matches: (e) => e.key === "Delete",
    perform: ({ pageId }) => importSession.removePage(pageId),
  },
];

const TASK_ACTIONS: readonly EditorAction<SelectedTask>[] = [
  {
    id: "import.moveTask",
    label: defineMessage("import.keys.moveTask", "Move the task up / down"),
    shortcut: "Ctrl+↑ / Ctrl+↓",
    keyScope: IMPORT_TASKS_KEY_SCOPE,
    shortcutGroup: tasksSection,
    matches: ctrlUpDown,
    perform: ({ pageId, taskId }, e) => importSession.moveTask(pageId, taskId, upOrDown(e)),
  },
  {
    id: "import.renameTask",
    label: defineMessage("import.keys.renameTask", "Rename the task"),
    shortcut: "F2",
    keyScope: IMPORT_TASKS_KEY_SCOPE,
    shortcutGroup: tasksSection,
    matches: (e) => e.key === "F2",
    perform: (task) => task.rename(),
  },
  {
    id: "import.removeTask",
    label: defineMessage("import.tasks.remove", "Remove task"),
    shortcut: "Del",
    keyScope: IMPORT_TASKS_KEY_SCOPE,
    shortcutGroup: tasksSection,
    matches: (e) => e.key === "Delete",
    perform: ({ pageId, taskId }) => importSession.removeTask(pageId, taskId),
  },
];

/** An arrow key that moves or resizes the rectangle, by 10 pixels or with Ctrl by 1. */
function rectangleArrow(id: string, label: MessageDescriptor, shortcut: string, ctrl: boolean, shift: boolean): EditorAction<SelectedRectangle> {
  return {
    id,
    label,
    shortcut,
    keyScope: TASK_RECTANGLES_KEY_SCOPE,
    shortcutGroup: rectanglesSection,
    matches: (e) => isArrow(e) && e.ctrlKey === ctrl && e.shiftKey === shift,
    perform: ({ pageId, task, pageWidth, pageHeight }, e) => {
      const edit = e && keyEdit(task.rect, e, pageWidth, pageHeight);
      if (edit && "rect" in edit) importSession.updateTask(pageId, task.id, { rect: edit.rect });
    },
  };
}

const RECTANGLE_ACTIONS: readonly EditorAction<SelectedRectangle>[] = [
  rectangleArrow("import.moveRectangle", defineMessage("import.keys.moveRectangle", "Move the rectangle by 10 pixels"), "↑ ↓ ← →", false, false),
  rectangleArrow("import.nudgeRectangle", defineMessage("import.keys.nudgeRectangle", "Move the rectangle by 1 pixel"), "Ctrl+↑ ↓ ← →", true, false),
  rectangleArrow(
    "import.resizeRectangle",
    defineMessage("import.keys.resizeRectangle", "Move the rectangle's bottom-right corner by 10 pixels"),
    "Shift+↑ ↓ ← →",
    false,
    true,
  ),
  rectangleArrow(
    "import.resizeRectangleFine",
    defineMessage("import.keys.resizeRectangleFine", "Move the rectangle's bottom-right corner by 1 pixel"),
    "Ctrl+Shift+↑ ↓ ← →",
    true,
    true,
  ),
  {
    id: "import.removeRectangle",
    label: defineMessage("import.keys.removeRectangle", "Remove the rectangle and its task"),
    shortcut: "Del / Backspace",
    keyScope: TASK_RECTANGLES_KEY_SCOPE,
    shortcutGroup: rectanglesSection,
    matches: (e) => e.key === "Delete" || e.key === "Backspace",
    perform: ({ pageId, task }) => importSession.removeTask(pageId, task.id),
  },
];

// Registered with the dialog's module, so its lists and its page never hear a key whose action is missing.
for (const action of [...PAGE_ACTIONS, ...TASK_ACTIONS, ...RECTANGLE_ACTIONS]) actionRegistry.register(action);
