import { describe, expect, it } from "vitest";
import { extractJsonToolCall } from "./extractJson";
import { ProposalError } from "./proposal";
import { repairTruncatedJson } from "./repairJson";
import { validateToolCall } from "./validate";

const TYPES = ["text", "heading1", "latex", "page-break"];
const validate = (name: string, args: unknown, rowCount = 4) => validateToolCall(name, args, { rowCount, allowedTypes: TYPES });
const failure = (name: string, args: unknown, rowCount = 4): string => {
  try {
    validate(name, args, rowCount);
  } catch (error) {
    expect(error).toBeInstanceOf(ProposalError);
    return (error as Error).message;
  }
  throw new Error("validation passed");
};
const rows = (...types: string[]) => types.map((type) => ({ type, data: "x" }));

describe("validateToolCall", () => {
  it.each([
    ["propose_rows", null, "Tool arguments must be an object"],
    ["propose_rows", [], "Tool arguments must be an object"],
    ["anything", "text", "Tool arguments must be an object"],
    ["propose_rows", {}, "operations must be an array"],
    ["propose_rows", { operations: [7] }, "operations[0] must be an object"],
    ["propose_rows", { operations: [{ op: "insert", index: -1, rows: [] }] }, "operations[0].index must be an integer ≥ 0"],
    ["propose_rows", { operations: [{ op: "insert", index: 1.5, rows: [] }] }, "operations[0].index must be an integer ≥ 0"],
    ["propose_rows", { operations: [{ op: "insert", index: "2", rows: [] }] }, "operations[0].index must be an integer ≥ 0"],
    ["propose_rows", { operations: [{ op: "insert", index: 5, rows: [] }] }, "operations[0]: insert index 5 beyond row count 4"],
    ["propose_rows", { operations: [{ op: "insert", index: 0 }] }, "operations[0].rows must be an array of rows"],
    ["propose_rows", { operations: [{ op: "insert", index: 0, rows: [null] }] }, "operations[0].rows[0] must be an object"],
    ["propose_rows", { operations: [{ op: "insert", index: 0, rows: [{ data: "a" }] }] }, "operations[0].rows[0].type must be a string"],
    ["propose_rows", { operations: [{ op: "insert", index: 0, rows: rows("text", "Text") }] }, 'Unknown row type "Text" at operations[0].rows[1]'],
    ["propose_rows", { operations: [{ op: "insert", index: 0, rows: [{ type: "text", data: 3 }] }] }, "operations[0].rows[0].data must be a string"],
    ["propose_rows", { operations: [{ op: "delete", index: 0, count: 0 }] }, "operations[0].count must be an integer ≥ 1"],
    ["propose_rows", { operations: [{ op: "replace", index: 3, count: 2, rows: [] }] }, "operations[0]: replace range 3+2 beyond row count 4"],
    ["propose_rows", { operations: [{ op: "delete", index: 4 }] }, "operations[0]: delete range 4+1 beyond row count 4"],
    ["propose_rows", { operations: [{ op: "move", index: 0 }] }, "operations[0].op must be insert | replace | delete"],
    [
      "propose_rows",
      { operations: [{ op: "replace", index: 1, count: 2, rows: [] }, { op: "delete", index: 2, count: 2 }] },
      "Overlapping replace/delete ranges",
    ],
    ["propose_rows", { operations: [{ op: "delete", index: 3 }, { op: "delete", index: 0, count: 4 }] }, "Overlapping replace/delete ranges"],
    ["propose_documents", { documents: [] }, "documents must be a non-empty array"],
    ["propose_documents", { documents: [1] }, "documents[0] must be an object"],
    ["propose_documents", { documents: [{ rows: [] }] }, "documents[0].name must be a string"],
    ["propose_documents", { documents: [{ name: "A", rows: {} }] }, "documents[0].rows must be an array of rows"],
    ["report_findings", { findings: {} }, "findings must be an array"],
    ["report_findings", { findings: ["x"] }, "findings[0] must be an object"],
    ["report_findings", { findings: [{ index: -2, message: "m" }] }, "findings[0].index must be an integer ≥ 0"],
    ["report_findings", { findings: [{ index: 5, message: "m" }] }, "findings[0].index beyond row count"],
    ["report_findings", { findings: [{ index: 1 }] }, "findings[0].message must be a string"],
    ["propose_everything", {}, 'Unknown tool "propose_everything"'],
  ])("%s %j → %s", (name, args, message) => {
    expect(failure(name, args)).toBe(message);
  });

  it("takes rows proposals as written, with defaults for count, data and comments", () => {
    const proposal = validate("propose_rows", {
      summary: 7,
      operations: [
        { op: "replace", index: 2, count: 2, rows: [{ type: "text", data: "a", comment: "" }] },
        { op: "insert", index: 3, rows: [{ type: "latex", comment: "check" }] },
        { op: "replace", index: 1, rows: rows("text") },
      ],
    });
    expect(proposal).toEqual({
      kind: "rows",
      summary: "",
      operations: [
        { op: "replace", index: 2, count: 2, rows: [{ type: "text", data: "a" }] },
        { op: "insert", index: 3, rows: [{ type: "latex", data: "", comment: "check" }] },
        { op: "replace", index: 1, count: 1, rows: [{ type: "text", data: "x" }] },
      ],
    });
  });

  it("lets a delete touch a replaced range's end and an insert sit inside it", () => {
    const ops = [
      { op: "replace", index: 2, count: 2, rows: rows("text") },
      { op: "delete", index: 4, count: 1 },
      { op: "insert", index: 3, rows: rows("text") },
      { op: "insert", index: 5, rows: [] },
    ];
    expect(validate("propose_rows", { summary: "s", operations: ops }, 5).kind).toBe("rows");
  });

  it("names documents and findings as the rules say", () => {
    expect(validate("propose_documents", { summary: "s", placement: "Children", documents: [{ name: "  " }, { name: " B ", rows: rows("text") }] })).toEqual({
      kind: "documents",
      summary: "s",
      placement: "after",
      documents: [
        { name: "Document 1", rows: [] },
        { name: "B", rows: [{ type: "text", data: "x" }] },
      ],
    });
    expect(validate("propose_documents", { placement: "children", documents: [{ name: "A" }] })).toMatchObject({ placement: "children" });
    expect(
      validate("report_findings", {
        findings: [
          { index: null, severity: "error", message: "a" },
          { severity: "critical", message: "b", suggestion: "" },
          { index: 3, severity: "warning", message: "c", suggestion: 5 },
        ],
      }),
    ).toEqual({
      kind: "findings",
      summary: "",
      findings: [
        { index: null, severity: "error", message: "a" },
        { index: null, severity: "info", message: "b", suggestion: "" },
        { index: 3, severity: "warning", message: "c" },
      ],
    });
  });
});

describe("extractJsonToolCall", () => {
  it.each([
    ['Here:\n```json\n{"tool":"propose_rows","arguments":{"operations":[]}}\n``` and {"x": 1}', { name: "propose_rows", args: { operations: [] } }],
    ['```\n{"findings":[]}\n```', { name: "report_findings", args: { findings: [] } }],
    ['I propose {"documents":[{"name":"A"}]} — ok?', { name: "propose_documents", args: { documents: [{ name: "A" }] } }],
    ['{"summary":"s","operations":[{"op":"delete","index":0}]}', { name: "propose_rows", args: { summary: "s", operations: [{ op: "delete", index: 0 }] } }],
    // The fenced block is not a call; the braces around the whole text are.
    ['{"tool":"report_findings","arguments":{"findings":[]},"note":"```x```"}', { name: "report_findings", args: { findings: [] } }],
  ])("%s", (text, call) => {
    expect(extractJsonToolCall(text)).toEqual(call);
  });

  it.each([["no json here"], ['{"tool": 3, "arguments": {}}'], ["[1, 2]"], ["```json\n```"], ['{"a": {"b": 1}'], ['{"tool":"x","arguments":[]}']])(
    "%s gives none",
    (text) => {
      expect(extractJsonToolCall(text)).toBeNull();
    },
  );
});

/** The repair as first described: re-scan and re-parse at every cut point, last first. Quadratic; the reference. */
function referenceRepair(text: string): unknown {
  const scan = (t: string) => {
    const stack: string[] = [];
    const cuts: number[] = [];
    let inString = false;
    for (let i = 0; i < t.length; i++) {
      const c = t[i];
      if (inString) {
        if (c === "\\") i++;
        else if (c === '"') inString = false;
      } else if (c === '"') inString = true;
      else if (c === "{") stack.push("}");
      else if (c === "[") stack.push("]");
      else if (c === "}" || c === "]") {
        stack.pop();
        if (stack.length > 0) cuts.push(i);
      }
    }
    return { stack, cuts };
  };
  const { cuts } = scan(text);
  for (let k = cuts.length - 1; k >= 0; k--) {
    const cut = text.slice(0, cuts[k]! + 1);
    const candidate = cut + scan(cut).stack.reverse().join("");
    try {
      return JSON.parse(candidate);
    } catch {
      // next
    }
  }
  return null;
}

describe("repairTruncatedJson", () => {
  const args = JSON.stringify({
    summary: 'Rows with "quotes", \\ and } ] inside',
    operations: [
      { op: "replace", index: 0, count: 1, rows: [{ type: "text", data: "a{b" }] },
      { op: "insert", index: 4, rows: [{ type: "text", data: "one" }, { type: "latex", data: "\\frac{1}{2}" }, { type: "text", data: "three" }] },
    ],
  });

  it.each([
    ["inside the third row of an insert", args.indexOf('"three"') + 3, 2, 2],
    ["right after the second row", args.indexOf('},{"type":"text","data":"three"') + 1, 2, 2],
    ["inside the second operation's first row", args.indexOf('"one"') + 2, 1, -1],
  ])("keeps what was complete when broken off %s", (_, at, operations, rowsKept) => {
    const repaired = repairTruncatedJson(args.slice(0, at)) as { summary: string; operations: { rows: unknown[] }[] };
    expect(repaired.summary).toBe(JSON.parse(args).summary);
    expect(repaired.operations).toHaveLength(operations);
    expect(repaired.operations[0]).toEqual(JSON.parse(args).operations[0]);
    if (rowsKept >= 0) expect(repaired.operations[1]!.rows).toHaveLength(rowsKept);
  });

  it.each([['{"summary": "s", "operations": [{"op": "ins'], ['{"a": [1, 2'], [""], ['"just a string"'], ['{"a": 1}']])("%j gives none", (text) => {
    expect(repairTruncatedJson(text)).toBeNull();
  });

  it("agrees with the re-parsing repair on every beginning of valid and broken texts", () => {
    const texts = [
      args,
      JSON.stringify({ findings: [{ index: null, severity: "error", message: "x\ny", suggestion: "\u00e9" }, { index: 2, message: "[]{}" }] }),
      JSON.stringify([[1, [2, [3]]], { a: [true, false, null, -1.5e3] }, []]),
      '{"a": [1, 2] "b": [3]}', // a missing comma: nothing after it can parse
      '{"a": [{"x": 1}, {"y": 2}], "b": [01]}',
      '{"a": "\\q", "b": [1]}',
      '{"a":[{"b":1}},{"c":[2]}]}', // a closer of the wrong kind
      '  {"a" : [ {"b" : "c"} , {"d" : [ ] } ] , "e" : { } }',
    ];
    // And texts with one character changed, which breaks them in all kinds of places.
    let seed = 7;
    const random = (n: number) => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed % n);
    const noise = '{}[]",:\\ 0a';
    for (let k = 0; k < 40; k++) {
      const at = random(args.length);
      texts.push(args.slice(0, at) + noise[random(noise.length)] + args.slice(at + 1));
    }
    for (const text of texts) {
      for (let end = 0; end <= text.length; end++) {
        const part = text.slice(0, end);
        expect(repairTruncatedJson(part), part).toEqual(referenceRepair(part));
      }
    }
  });
});
