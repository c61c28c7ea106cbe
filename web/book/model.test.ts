import { describe, expect, it } from "vitest";
import { assetContentId, base64ToBytes, imageExtensionForMime, imageMimeFromFileName, isSupportedImageMime } from "./assets";
import { newDocumentId, newRowId } from "./ids";
import { createBook, createDocumentNode, findDocument, flattenDocuments, locateDocument, walkDocuments, type DocumentNode } from "./model";
import { dataToText, dataToTokens, textToTokens, tokensToData, tokensToText, type Token } from "./tokens";

const bytes = (s: string) => new TextEncoder().encode(s);

describe("assetContentId", () => {
  it.each([
    ["abc", "89af2a6c67b3edeb3"],
    ["", "cbf29ce4842223250"],
  ])("of %j is %s", (text, id) => expect(assetContentId(bytes(text))).toBe(id));

  it("matches the plain two-lane definition at every length around the stride", () => {
    const reference = (data: Uint8Array) => {
      const n = data.length;
      let a = 0xcbf29ce4;
      let b = 0x84222325;
      for (let i = 0; i < n; i++) {
        a = Math.imul(a ^ data[i]!, 16777619) >>> 0;
        b = Math.imul(b ^ data[(i * 7) % n]!, 16777619) >>> 0;
      }
      return a.toString(16).padStart(8, "0") + b.toString(16).padStart(8, "0") + n.toString(16);
    };
    for (let n = 0; n <= 50; n++) {
      const data = Uint8Array.from({ length: n }, (_, i) => (i * 37 + 11) & 0xff);
      expect(assetContentId(data)).toBe(reference(data));
    }
  });

  it("depends on the order and length of the bytes", () => {
    const ids = new Set(["ab", "ba", "aba", "abab"].map((t) => assetContentId(bytes(t))));
    expect(ids.size).toBe(4);
    expect(assetContentId(bytes("x".repeat(1000)))).toMatch(/^[0-9a-f]{16}3e8$/);
  });
});

describe("identifiers", () => {
  it("are unique within one millisecond and have their forms", () => {
    const docs = Array.from({ length: 50 }, newDocumentId);
    const rows = Array.from({ length: 50 }, newRowId);
    expect(new Set(docs).size).toBe(50);
    expect(new Set(rows).size).toBe(50);
    expect(docs[0]).toMatch(/^doc-\d+-\d+-[0-9a-z]{0,6}$/);
    expect(rows[0]).toMatch(/^row-\d+-\d+$/);
  });
});

describe("row tokens", () => {
  const fill: Token = { type: "control", control: "fill-blank" };
  const other: Token = { type: "control", control: "capital" };

  it("stores characters only as plain text and controls in the token form", () => {
    expect(tokensToData(textToTokens("ab č"))).toBe("ab č");
    const tokens: Token[] = [...textToTokens("a"), fill, ...textToTokens("b")];
    const data = tokensToData(tokens);
    expect(data).toBe('TE1[{"type":"char","character":"a"},{"type":"control","control":"fill-blank"},{"type":"char","character":"b"}]');
    expect(dataToTokens(data)).toEqual(tokens);
    expect(tokensToText(tokens)).toBe("a█b");
    expect(tokensToText([other, ...textToTokens("x")])).toBe("x");
    expect(dataToText(data)).toBe("a█b");
  });

  it.each([
    ["TE1", ["T", "E", "1"]],
    ["TE1{not json", [..."TE1{not json"]],
    ['TE1{"type":"char"}', [...'TE1{"type":"char"}']],
    ['TE1[{"type":"char","character":5}]', [...'TE1[{"type":"char","character":5}]']],
  ])("reads %j as plain characters", (data, chars) => {
    expect(dataToTokens(data)).toEqual(chars.map((character) => ({ type: "char", character })));
  });

  it("splits by code point", () => {
    expect(dataToTokens("a😀b").map((t) => (t.type === "char" ? t.character : ""))).toEqual(["a", "😀", "b"]);
  });

  it("keeps plain text that starts with the prefix unchanged through a round trip", () => {
    for (const text of ["TE1", 'TE1[{"type":"control","control":"fill-blank"}]']) {
      const data = tokensToData(textToTokens(text));
      expect(tokensToText(dataToTokens(data))).toBe(text);
      expect(dataToTokens(data).every((t) => t.type === "char")).toBe(true);
    }
  });
});

describe("image helpers", () => {
  it.each([
    ["scan.PNG", "image/png"],
    ["a.b.JPEG", "image/jpeg"],
    ["photo.jpg", "image/jpeg"],
    ["x.webp", "image/webp"],
    ["anim.gif", null],
    ["png", "image/png"],
  ])("imageMimeFromFileName(%j) = %j", (name, mime) => expect(imageMimeFromFileName(name)).toBe(mime));

  it("maps MIME types to extensions and tells supported ones", () => {
    expect(["image/png", "image/jpeg", "image/webp", "image/gif"].map(imageExtensionForMime)).toEqual(["png", "jpg", "webp", "webp"]);
    expect(["image/png", "image/jpeg", "image/webp", "image/gif"].map(isSupportedImageMime)).toEqual([true, true, true, false]);
  });

  it("decodes forgiving Base64 and refuses other text", () => {
    expect(new TextDecoder().decode(base64ToBytes(" YW\nJj "))).toBe("abc");
    expect(new TextDecoder().decode(base64ToBytes("YWI"))).toBe("ab");
    expect(new TextDecoder().decode(base64ToBytes("YWI="))).toBe("ab");
    for (const bad of ["Y", "YW*j", "Y=Jj", "YWJjZ==="]) expect(() => base64ToBytes(bad)).toThrow();
  });
});

describe("document tree", () => {
  function tree() {
    const book = createBook();
    const a = book.documents[0]!;
    const b = createDocumentNode("B");
    const b1 = createDocumentNode("B1");
    const b1x = createDocumentNode("B1x");
    b1.children.push(b1x);
    b.children.push(b1);
    book.documents.push(b);
    return { book, a, b, b1, b1x };
  }

  it("creates a fresh book with fixed English names and defaults", () => {
    const book = createBook();
    expect(book).toMatchObject({ format: "Quillet", version: "1.0", name: "Untitled", author: "" });
    expect(book.layout).toEqual({ pageSize: "A4", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 });
    expect(book.documents.map((d) => d.name)).toEqual(["Document 1"]);
    expect("translatorId" in book).toBe(false);
    expect(createBook().layout.margins).not.toBe(book.layout.margins);
  });

  it("walks depth-first with parents and depths, and finds and locates at any depth", () => {
    const { book, a, b, b1, b1x } = tree();
    const seen: [string, string | null, number][] = [];
    walkDocuments(book.documents, (n, p, d) => seen.push([n.name, p?.name ?? null, d]));
    expect(seen).toEqual([
      ["Document 1", null, 0],
      ["B", null, 0],
      ["B1", "B", 1],
      ["B1x", "B1", 2],
    ]);
    expect(flattenDocuments(book.documents)).toEqual([a, b, b1, b1x]);
    expect(findDocument(book.documents, b1x.id)).toBe(b1x);
    expect(findDocument(book.documents, "nope")).toBeNull();
    expect(locateDocument(book.documents, b.id)).toEqual({ siblings: book.documents, index: 1, parent: null });
    const loc = locateDocument(book.documents, b1x.id)!;
    expect(loc.siblings).toBe(b1.children);
    expect(loc.parent).toBe(b1 as DocumentNode);
    expect(locateDocument(book.documents, "nope")).toBeNull();
  });
});
