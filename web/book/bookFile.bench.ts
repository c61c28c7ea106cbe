import { bench, describe } from "vitest";
import { assetContentId } from "./assets";
import { generatedBook, randomBytes } from "./benchBooks.testing";
import { BookFileCodec, readBookFile, writeBookFile } from "./bookFile";

const IMAGE_BYTES = 2 * 1024 * 1024;
const book = generatedBook(50_000, 1_000);
const images = new Map<string, { mime: string; bytes: Uint8Array }>();
book.documents.slice(0, 30).forEach((doc, i) => {
  const bytes = randomBytes(IMAGE_BYTES, i + 1);
  const id = assetContentId(bytes);
  images.set(id, { mime: "image/jpeg", bytes });
  doc.source = { assetId: id, mime: "image/jpeg", width: 1200, height: 1600, rotation: 0 };
});
const file = writeBookFile(book, (id) => images.get(id));

describe("book file, 50,000 rows and 30 images of 2 MB", () => {
  bench("serializeBook + writeBookFile", () => {
    BookFileCodec.serializeBook(book, (id) => `images/${id}.jpg`);
    writeBookFile(book, (id) => images.get(id));
  }, { time: 3000 });

  bench("readBookFile", () => {
    readBookFile(file);
  }, { time: 3000 });
});
