// The three tools through which the model proposes changes or reports findings,
// the instruction for models without function calling, and the quick actions.
import type { ToolDefinition } from "../host";
import { defineMessage, type MessageDescriptor } from "../i18n";

// Providers get these objects as they are; freezing keeps a client from changing
// them for every later request.
function deepFreeze<T>(value: T): T {
  if (value && typeof value === "object" && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const member of Object.values(value)) deepFreeze(member);
  }
  return value;
}

// Member order matters: the JSON-only prompt shows the schemas as written here.
const ROW_SCHEMA = deepFreeze({
  type: "object",
  additionalProperties: false,
  required: ["type", "data"],
  properties: {
    type: { type: "string", description: "Row module type, one of the allowed types listed in the context" },
    data: { type: "string", description: "Row content in the module's input syntax" },
    comment: { type: "string", description: "Optional editor-only note (not printed)" },
  },
});

export const ASSISTANT_TOOLS: readonly ToolDefinition[] = deepFreeze([
  {
    name: "propose_rows",
    description:
      "Propose changes to the rows of the current document. Row indexes are 0-based and refer to the numbered rows in the context; apply operations conceptually in order on the ORIGINAL numbering (indexes are not shifted by earlier operations).",
    parameters: {
      type: "object",
      additionalProperties: false,
      required: ["summary", "operations"],
      properties: {
        summary: { type: "string", description: "One sentence for the user describing the change" },
        operations: {
          type: "array",
          items: {
            type: "object",
            additionalProperties: false,
            required: ["op", "index"],
            properties: {
              op: { type: "string", enum: ["insert", "replace", "delete"] },
              index: {
                type: "integer",
                minimum: 0,
                description: "insert: rows go before this index (use row count to append); replace/delete: first affected row",
              },
              count: { type: "integer", minimum: 1, description: "replace/delete: number of rows affected" },
              rows: { type: "array", items: ROW_SCHEMA, description: "insert/replace: the new rows" },
            },
          },
        },
      },
    },
  },
  {
    name: "propose_documents",
    description: "Propose new documents (exercises) in the book, each with its own rows.",
    parameters: {
      type: "object",
      additionalProperties: false,
      required: ["summary", "documents"],
      properties: {
        summary: { type: "string" },
        placement: {
          type: "string",
          enum: ["after", "children"],
          description: "after the current document (default) or as its sub-documents",
        },
        documents: {
          type: "array",
          minItems: 1,
          items: {
            type: "object",
            additionalProperties: false,
            required: ["name", "rows"],
            properties: {
              name: { type: "string" },
              rows: { type: "array", items: ROW_SCHEMA },
            },
          },
        },
      },
    },
  },
  {
    name: "report_findings",
    description:
      "Report problems found while checking the document (against the source image or rules). Use null index for document-wide findings.",
    parameters: {
      type: "object",
      additionalProperties: false,
      required: ["summary", "findings"],
      properties: {
        summary: { type: "string" },
        findings: {
          type: "array",
          items: {
            type: "object",
            additionalProperties: false,
            required: ["index", "severity", "message"],
            properties: {
              index: { type: ["integer", "null"], minimum: 0 },
              severity: { type: "string", enum: ["error", "warning", "info"] },
              message: { type: "string" },
              suggestion: { type: "string", description: "Corrected row content, if applicable" },
            },
          },
        },
      },
    },
  },
]);

export const JSON_ONLY_INSTRUCTION =
  'You cannot call tools directly. When a change or report is needed, reply with ONLY a JSON object of the form {"tool": "<tool name>", "arguments": { ... }} matching the tool schemas described above. Otherwise reply in plain text.';

type QuickActionKey = "transcribe" | "check" | "fix" | "latex";

export interface QuickAction {
  key: QuickActionKey;
  label: MessageDescriptor;
  /** Sent as written, whatever the interface language. */
  prompt: string;
  needsImage: boolean;
}

export const QUICK_ACTIONS: readonly QuickAction[] = deepFreeze([
  {
    key: "transcribe",
    label: defineMessage("assistant.quick.transcribe", "Transcribe image"),
    needsImage: true,
    prompt:
      "Transcribe the exercise in the attached source image into rows of the current document using propose_rows. Keep the original language, use heading rows for exercise titles, latex rows for formulas and text rows for sentences. If the document already has rows, insert the transcription after them.",
  },
  {
    key: "check",
    label: defineMessage("assistant.quick.check", "Check against image"),
    needsImage: true,
    prompt:
      "Compare the rows of the current document with the attached source image. Use report_findings to list missing, extra or wrong content, wrong numbers or formulas, and unsuitable row types. Do not propose changes in this turn.",
  },
  {
    key: "fix",
    label: defineMessage("assistant.quick.fix", "Fix typos"),
    needsImage: false,
    prompt:
      "Fix spelling, OCR errors and punctuation in the rows (only the selected rows if any are marked with *). Keep wording and row types; use propose_rows with replace operations only for rows that actually change.",
  },
  {
    key: "latex",
    label: defineMessage("assistant.quick.latex", "Math → LaTeX"),
    needsImage: false,
    prompt:
      "Convert rows that contain mathematical expressions written as plain text into latex rows with proper LaTeX (only the selected rows if any are marked with *). Use propose_rows with replace operations.",
  },
]);
