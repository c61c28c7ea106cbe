// A tool call written as JSON in the reply text, for models without function calling.
import { isObject } from "./values";

export interface ExtractedCall {
  name: string;
  args: Record<string, unknown>;
}

const FENCE = /```(?:json)?\s*([\s\S]*?)```/;

function callOf(value: Record<string, unknown>): ExtractedCall | null {
  if (typeof value.tool === "string" && isObject(value.arguments)) return { name: value.tool, args: value.arguments };
  if (Array.isArray(value.operations)) return { name: "propose_rows", args: value };
  if (Array.isArray(value.documents)) return { name: "propose_documents", args: value };
  if (Array.isArray(value.findings)) return { name: "report_findings", args: value };
  return null;
}

export function extractJsonToolCall(text: string): ExtractedCall | null {
  const candidates: string[] = [];
  const fenced = FENCE.exec(text)?.[1];
  if (fenced) candidates.push(fenced);
  const first = text.indexOf("{");
  const last = text.lastIndexOf("}");
  if (first >= 0 && last > first) candidates.push(text.slice(first, last + 1));
  for (const candidate of candidates) {
    let value: unknown;
    try {
      value = JSON.parse(candidate);
    } catch {
      continue;
    }
    if (!isObject(value)) continue;
    const call = callOf(value);
    if (call) return call;
  }
  return null;
}
