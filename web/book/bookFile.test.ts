import { strToU8, unzipSync, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { assetContentId } from "./assets";
import { BookFileCodec, readBookFile, writeBookFile, type BookImage } from "./bookFile";
import { createBook, createDocumentNode, flattenDocuments, type Book } from "./model";

const utf8 = (s: string) => new TextEncoder().encode(s);
const png = (seed: number) => new Uint8Array([0x89, 0x50, 0x4e, 0x47, seed, seed + 1, seed + 2]);

function imageSource(images: Map<string, BookImage>) {
  return (id: string) => images.get(id);
}

/** Entries of an archive in order, with their compression methods. */
function entries(zip: Uint8Array): { name: string; compression: number }[] {
  const out: { name: string; compression: number }[] = [];
  unzipSync(zip, { filter: (f) => (out.push({ name: f.name, compression: f.compression }), false) });
  return out;
}

function readJson(json: unknown) {
  return BookFileCodec.deserializeBookWithAssets(JSON.stringify(json));
}

describe("writing a book file", () => {
  it("writes the exact book.json of a fresh book, deflated, as the only entry", () => {
    const book = createBook();
    book.documents[0]!.items.push({ id: "row-1", type: "text", data: "Žluťoučký \"kůň\"\n", comment: "" });
    const zip = writeBookFile(book, () => undefined);
    expect(entries(zip)).toEqual([{ name: "book.json", compression: 8 }]);
    const json = new TextDecoder().decode(unzipSync(zip)["book.json"]);
    expect(json).toBe(
      [
        "{",
        '  "format": "Quillet",',
        '  "version": "2.0",',
        '  "name": "Untitled",',
        '  "author": "",',
        '  "layout": {',
        '    "pageSize": "A4",',
        '    "orientation": "landscape",',
        '    "margins": [',
        "      20,",
        "      20,",
        "      20,",
        "      20",
        "    ],",
        '    "maxCharsPerLine": 40',
        "  },",
        '  "documents": [',
        "    {",
        '      "name": "Document 1",',
        '      "items": [',
        "        {",
        '          "type": "text",',
        '          "data": "Žluťoučký \\"kůň\\"\\n",',
        '          "comment": ""',
        "        }",
        "      ]",
        "    }",
        "  ]",
        "}",
      ].join("\n"),
    );
    expect(book.version).toBe("1.0");
  });

  it("stores each shared image once, in walk order, and reads every document back with its source", () => {
    const book = createBook();
    const [a, b] = [png(1), png(9)];
    const idA = assetContentId(a);
    const idB = assetContentId(b);
    const images = new Map<string, BookImage>([
      [idA, { id: idA, mime: "image/png", bytes: a }],
      [idB, { id: idB, mime: "image/jpeg", bytes: b }],
    ]);
    const d1 = book.documents[0]!;
    const d2 = createDocumentNode("Two");
    const d3 = createDocumentNode("Three");
    const d4 = createDocumentNode("Four");
    d2.children.push(d3);
    book.documents.push(d2, d4);
    d1.source = { assetId: idB, mime: "image/jpeg", width: 10, height: 20, rotation: 90, name: "scan.jpg" };
    for (const d of [d2, d3, d4]) d.source = { assetId: idA, mime: "image/png", width: 1, height: 2, rotation: 0 };
    d3.archetypeId = "exercise";
    const zip = writeBookFile(book, imageSource(images));
    expect(entries(zip)).toEqual([
      { name: "book.json", compression: 8 },
      { name: `images/${idB}.jpg`, compression: 0 },
      { name: `images/${idA}.png`, compression: 0 },
    ]);
    const read = readBookFile(zip);
    expect(read.warnings).toEqual([]);
    expect(read.assets.map((x) => [x.id, x.mime, [...x.bytes]])).toEqual([
      [idB, "image/jpeg", [...b]],
      [idA, "image/png", [...a]],
    ]);
    const docs = flattenDocuments(read.book.documents);
    expect(docs.map((d) => [d.name, d.source?.assetId, d.archetypeId])).toEqual([
      ["Document 1", idB, undefined],
      ["Two", idA, undefined],
      ["Three", idA, "exercise"],
      ["Four", idA, undefined],
    ]);
    expect(docs[0]!.source).toEqual({ assetId: idB, mime: "image/jpeg", width: 10, height: 20, rotation: 90, name: "scan.jpg" });
  });

  it("round-trips names, rows, comments and the tree with new ids, and leaves out missing images", () => {
    const book: Book = { ...createBook(), name: "Math 5", author: "A. B.", translatorId: "en" };
    book.layout = { pageSize: "Letter", orientation: "portrait", margins: [10, 11, 12, 13], maxCharsPerLine: 0 };
    const d1 = book.documents[0]!;
    d1.items.push({ id: "row-x", type: "heading1", data: "Title" }, { id: "row-y", type: "math", data: "TE1[]", comment: "check" });
    d1.source = { assetId: "gone", mime: "image/png", width: 1, height: 1, rotation: 0 };
    const child = createDocumentNode("Sub");
    child.items.push({ id: "row-z", type: "text", data: "x" });
    d1.children.push(child);
    const json = BookFileCodec.serializeBook(book, () => undefined);
    expect(json).not.toContain("sources");
    expect(json).not.toMatch(/row-|doc-/);
    const read = readBookFile(writeBookFile(book, () => undefined)).book;
    expect(read).toMatchObject({ name: "Math 5", author: "A. B.", translatorId: "en", version: "1.0", layout: book.layout });
    const [r1, r2] = flattenDocuments(read.documents);
    expect(r1!.items.map(({ type, data, comment }) => ({ type, data, comment }))).toEqual([
      { type: "heading1", data: "Title", comment: undefined },
      { type: "math", data: "TE1[]", comment: "check" },
    ]);
    expect("comment" in r1!.items[0]!).toBe(false);
    expect(r1!.source).toBeUndefined();
    expect(r2!.name).toBe("Sub");
    expect(r1!.id).not.toBe(d1.id);
    expect(r1!.items[0]!.id).toMatch(/^row-\d+-\d+$/);
    expect(r1!.items[0]!.id).not.toBe(r1!.items[1]!.id);
  });

  it("leaves translatorId out for a book without one", () => {
    expect(BookFileCodec.serializeBook(createBook(), () => undefined)).not.toContain("translatorId");
  });
});

describe("reading book JSON", () => {
  const base = { format: "Quillet", version: "9" };

  it("reads older shapes and fills defaults", () => {
    const older = readJson({ ...base, name: "Old", items: [{ type: "text", data: "a" }] }).book;
    expect(older.documents.map((d) => [d.name, d.items.length, d.children.length])).toEqual([["Old", 1, 0]]);
    const bare = readJson({ ...base, documents: [] }).book;
    expect([bare.name, bare.author, bare.documents.map((d) => d.name)]).toEqual(["Untitled", "", ["Document 1"]]);
    const unnamed = readJson({ ...base, documents: [{}, { children: [{}, {}] }] }).book;
    expect(flattenDocuments(unnamed.documents).map((d) => d.name)).toEqual(["Document 1", "Document 2", "Document 1", "Document 2"]);
  });

  it.each<[string, unknown, object]>([
    ["only a page size", { pageSize: "A5" }, { pageSize: "A5", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 }],
    ["null", null, { pageSize: "A4", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 }],
    [
      "wrong kinds",
      { pageSize: "B5", orientation: 1, margins: [1, 2, 3], maxCharsPerLine: "30", extra: 1 },
      { pageSize: "A4", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 },
    ],
    ["margins and zero", { margins: [1, 2, 3, 4], maxCharsPerLine: 0, orientation: "portrait" }, { pageSize: "A4", orientation: "portrait", margins: [1, 2, 3, 4], maxCharsPerLine: 0 }],
  ])("reads a layout with %s field by field", (_, layout, expected) => {
    expect(readJson({ ...base, layout }).book.layout).toEqual(expected);
  });

  it("ignores a translatorId that is not a text", () => {
    expect("translatorId" in readJson({ ...base, translatorId: 5 }).book).toBe(false);
  });

  it("reads sources: Base64 data, unsupported types, missing files, rotations", () => {
    const bytes = png(3);
    const data = btoa(String.fromCharCode(...bytes));
    const read = readJson({
      ...base,
      documents: [
        { name: "b64", sources: [{ mime: "image/webp", data, rotation: 45, width: "x" }] },
        { name: "gif", sources: [{ mime: "image/gif", data }] },
        { name: "missing", sources: [{ mime: "image/png", file: "images/none.png", rotation: 270, width: 3, height: 4 }] },
        { name: "bad b64", sources: [{ mime: "image/png", data: "@@@" }] },
        { name: "same", sources: [{ mime: "image/png", data, name: "" }] },
      ],
    });
    const [b64, gif, missing, bad, same] = read.book.documents;
    expect(b64!.source).toEqual({ assetId: assetContentId(bytes), mime: "image/webp", width: 0, height: 0, rotation: 0 });
    expect([gif!.source, missing!.source, bad!.source]).toEqual([undefined, undefined, undefined]);
    expect(same!.source).toEqual({ assetId: assetContentId(bytes), mime: "image/png", width: 0, height: 0, rotation: 0 });
    expect(read.assets.map((a) => a.mime)).toEqual(["image/webp"]);
    expect(read.warnings).toEqual(["images/none.png"]);
  });

  it("repairs or skips rows whose type or data is not a text, and reports them", () => {
    const read = readJson({
      ...base,
      documents: [
        {
          name: "D",
          items: [
            { type: "text", data: "ok", comment: 5 },
            { type: 7, data: "no type" },
            { data: "no type" },
            { type: "text" },
            { type: "math", data: 42 },
            { type: "text", data: { evil: true } },
            null,
          ],
        },
      ],
    });
    const items = read.book.documents[0]!.items;
    expect(items.map((r) => [r.type, r.data, r.comment])).toEqual([
      ["text", "ok", undefined],
      ["text", "", undefined],
      ["math", "42", undefined],
    ]);
    expect(items.every((r) => typeof r.type === "string" && typeof r.data === "string")).toBe(true);
    expect(read.repairs).toHaveLength(6);
    expect(read.repairs[0]).toBe('Document "D", row 2: skipped, its type is not a text');
  });
});

describe("reader failures", () => {
  const good = writeBookFile(createBook(), () => undefined);

  function withMethod(zip: Uint8Array, method: number): Uint8Array {
    const out = zip.slice();
    const view = new DataView(out.buffer);
    for (let i = 0; i + 4 <= out.length; i++) {
      const sig = view.getUint32(i, true);
      if (sig === 0x04034b50) view.setUint16(i + 8, method, true);
      if (sig === 0x02014b50) view.setUint16(i + 10, method, true);
    }
    return out;
  }

  it.each<[string, Uint8Array, string | RegExp]>([
    ["a damaged archive", new Uint8Array([0x50, 0x4b, 3, 4, 1, 2, 3]), "Not a valid .qlt file: invalid zip data"],
    ["an unknown compression method", withMethod(good, 99), "Not a valid .qlt file: unknown compression type 99"],
    ["an archive without book.json", zipSync({ "other.json": strToU8("{}") }), "Not a valid .qlt file: book.json is missing"],
    ["text that is not JSON", utf8("{nope"), /JSON/],
    ["another format", utf8('{"format":"Other"}'), "Unknown format: Other"],
    ["no format", utf8("{}"), "Unknown format: undefined"],
    ["JSON null", utf8("null"), "Unknown format: undefined"],
  ])("refuses %s", (_, bytes, message) => {
    expect(() => readBookFile(bytes)).toThrow(message);
  });

  it("reads a plain JSON text, with a byte order mark, reporting referenced files as missing", () => {
    const json = JSON.stringify({ format: "Quillet", name: "Č", documents: [{ sources: [{ mime: "image/png", file: "images/a.png" }] }] });
    const read = readBookFile(new Uint8Array([0xef, 0xbb, 0xbf, ...utf8(json)]));
    expect(read.book.name).toBe("Č");
    expect(read.warnings).toEqual(["images/a.png"]);
    expect(read.book.documents[0]!.source).toBeUndefined();
  });

  it("refuses an entry that declares a huge inflated size before inflating it", () => {
    // Incompressible filler so the declared size stays within what deflate could produce.
    const random = new Uint8Array(600_000);
    for (let i = 0; i < random.length; i += 65536) crypto.getRandomValues(random.subarray(i, i + 65536));
    const filler = Array.from(random, (b) => String.fromCharCode(97 + (b % 26))).join("");
    const zip = zipSync({ "book.json": [strToU8(JSON.stringify({ format: "Quillet", filler })), { level: 6 }] });
    const view = new DataView(zip.buffer);
    for (let i = 0; i + 4 <= zip.length; i++) {
      const sig = view.getUint32(i, true);
      if (sig === 0x04034b50) view.setUint32(i + 22, 300 * 1024 * 1024, true);
      if (sig === 0x02014b50) view.setUint32(i + 24, 300 * 1024 * 1024, true);
    }
    expect(() => readBookFile(zip)).toThrow('Not a valid .qlt file: the entry "book.json" is too large (314572800 bytes)');
  });

  it("never inflates entries the book does not refer to", () => {
    const json = JSON.stringify({ format: "Quillet", documents: [{ name: "A" }] });
    // An unreferenced entry with a broken compression method would fail if it were unpacked.
    const zip = withMethod(zipSync({ "book.json": [strToU8(json), { level: 0 }], "junk.bin": [new Uint8Array(10), { level: 0 }] }), 0);
    const patched = zip.slice();
    const view = new DataView(patched.buffer);
    let seen = 0;
    for (let i = 0; i + 4 <= patched.length; i++) {
      if (view.getUint32(i, true) === 0x02014b50 && ++seen === 2) view.setUint16(i + 10, 77, true);
    }
    expect(readBookFile(patched).book.documents[0]!.name).toBe("A");
  });
});
