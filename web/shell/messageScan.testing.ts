// Reads the front-end's sources for the messages they format: every call of
// formatMessage or defineMessage (or of a local helper that hands its own
// parameters to one) with a literal id and English text, and every object
// literal shaped like a descriptor ({ id, defaultMessage }). A call whose id or
// text is computed is reported as an open site, so that the check can insist
// on knowing where such ids come from.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { parseAst } from "vite";

export interface FoundMessage {
  id: string;
  defaultMessage: string;
  /** "folder/file.ts:line" */
  where: string;
}

export interface OpenSite {
  where: string;
  code: string;
}

const MESSAGE_FUNCTIONS: Record<string, Arity> = {
  formatMessage: { id: 0, text: 1 },
  defineMessage: { id: 0, text: 1 },
};

interface Arity {
  id: number;
  text: number;
}

// The parser's tree is ESTree-shaped; only the fields read here are typed.
interface Node {
  type: string;
  start: number;
  end: number;
  [key: string]: unknown;
}

const SKIPPED_FOLDERS = new Set(["node_modules", "dist", "tools"]);
const NOT_SOURCE = /\.(test|bench)\.tsx?$|(^|[/.])testing\.tsx?$|\.d\.ts$/;

function sourceFiles(root: string): string[] {
  const out: string[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      if (entry.isDirectory()) {
        if (!SKIPPED_FOLDERS.has(entry.name)) walk(join(dir, entry.name));
      } else if (/\.tsx?$/.test(entry.name) && !NOT_SOURCE.test(entry.name)) {
        out.push(join(dir, entry.name));
      }
    }
  };
  walk(root);
  return out.sort();
}

function isNode(value: unknown): value is Node {
  return typeof value === "object" && value !== null && typeof (value as Node).type === "string";
}

function children(node: Node): Node[] {
  const out: Node[] = [];
  for (const key of Object.keys(node)) {
    const value = node[key];
    if (Array.isArray(value)) for (const item of value) { if (isNode(item)) out.push(item); }
    else if (isNode(value)) out.push(value);
  }
  return out;
}

function walk(node: Node, visit: (node: Node, ancestors: Node[]) => void, ancestors: Node[] = []): void {
  visit(node, ancestors);
  ancestors.push(node);
  for (const child of children(node)) walk(child, visit, ancestors);
  ancestors.pop();
}

/** The text of a string literal or a template without substitutions. */
function literalText(node: unknown): string | undefined {
  if (!isNode(node)) return undefined;
  if (node.type === "Literal" && typeof node.value === "string") return node.value;
  if (node.type === "TemplateLiteral" && (node.expressions as Node[]).length === 0) {
    return ((node.quasis as Node[])[0]!.value as { cooked: string }).cooked;
  }
  return undefined;
}

function calleeName(call: Node): string | undefined {
  const callee = call.callee as Node;
  if (callee.type === "Identifier") return callee.name as string;
  return undefined;
}

function paramName(param: Node): string | undefined {
  if (param.type === "Identifier") return param.name as string;
  if (param.type === "AssignmentPattern") return paramName(param.left as Node);
  return undefined;
}

function isFunction(node: Node): boolean {
  return node.type === "ArrowFunctionExpression" || node.type === "FunctionExpression" || node.type === "FunctionDeclaration";
}

function functionName(fn: Node, parent: Node | undefined): string | undefined {
  if (fn.type === "FunctionDeclaration") return ((fn.id as Node | null)?.name as string) ?? undefined;
  if (parent?.type === "VariableDeclarator" && (parent.id as Node).type === "Identifier") return (parent.id as Node).name as string;
  return undefined;
}

/** `formatMessage(x.id, x.defaultMessage, …)`: a descriptor formatted whole. */
function passesDescriptor(call: Node, arity: Arity): boolean {
  const args = call.arguments as Node[];
  const member = (node: Node | undefined, property: string) =>
    node?.type === "MemberExpression" && ((node.property as Node).name as string) === property;
  return member(args[arity.id], "id") && member(args[arity.text], "defaultMessage");
}

function scanFile(path: string, root: string): { messages: FoundMessage[]; open: OpenSite[] } {
  const source = readFileSync(path, "utf8");
  const file = relative(root, path);
  const program = parseAst(source, { lang: path.endsWith(".tsx") ? "tsx" : "ts" }, path) as unknown as Node;
  const lineOf = (node: Node) => source.slice(0, node.start).split("\n").length;
  const where = (node: Node) => `${file}:${lineOf(node)}`;

  // Local helpers that pass their own parameters on as id and text.
  const helpers: Record<string, Arity> = { ...MESSAGE_FUNCTIONS };
  const inHelper = new Set<Node>();
  walk(program, (node, ancestors) => {
    if (!isFunction(node)) return;
    const name = functionName(node, ancestors.at(-1));
    if (!name) return;
    const params = (node.params as Node[]).map(paramName);
    walk(node.body as Node, (inner) => {
      if (inner.type !== "CallExpression") return;
      const arity = MESSAGE_FUNCTIONS[calleeName(inner) ?? ""];
      if (!arity) return;
      const args = inner.arguments as Node[];
      const id = args[arity.id]?.type === "Identifier" ? params.indexOf(args[arity.id]!.name as string) : -1;
      const text = args[arity.text]?.type === "Identifier" ? params.indexOf(args[arity.text]!.name as string) : -1;
      if (id >= 0 && text >= 0) {
        helpers[name] = { id, text };
        inHelper.add(inner);
      }
    });
  });

  const messages: FoundMessage[] = [];
  const open: OpenSite[] = [];
  walk(program, (node) => {
    if (node.type === "CallExpression") {
      const arity = helpers[calleeName(node) ?? ""];
      if (!arity || inHelper.has(node)) return;
      const args = node.arguments as Node[];
      const id = literalText(args[arity.id]);
      const text = literalText(args[arity.text]);
      if (id !== undefined && text !== undefined) messages.push({ id, defaultMessage: text, where: where(node) });
      else if (!passesDescriptor(node, arity)) open.push({ where: where(node), code: source.slice(node.start, Math.min(node.end, node.start + 100)) });
    } else if (node.type === "ObjectExpression") {
      const fields = new Map<string, Node>();
      for (const property of node.properties as Node[]) {
        const key = property.key as Node | undefined;
        if (property.type === "Property" && key) fields.set((key.name as string) ?? String(key.value), property.value as Node);
      }
      const id = literalText(fields.get("id"));
      const text = literalText(fields.get("defaultMessage"));
      if (id !== undefined && text !== undefined) messages.push({ id, defaultMessage: text, where: where(node) });
    }
  });
  return { messages, open };
}

export function scanSources(root: string): { messages: FoundMessage[]; open: OpenSite[] } {
  const messages: FoundMessage[] = [];
  const open: OpenSite[] = [];
  for (const path of sourceFiles(root)) {
    const found = scanFile(path, root);
    messages.push(...found.messages);
    open.push(...found.open);
  }
  return { messages, open };
}
