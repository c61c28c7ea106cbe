// PDFs from the outside world that a reader must survive, written at test time
// (a few kilobytes each, however much they ask for once drawn). A PDF is made
// of pages, each made by one of these:
//
//   box(size, userUnit)       a page of [width, height] points (and /UserUnit) with a red box
//   nestedForms(depth)        form XObjects, each drawing the one below twice
//   nestedSaves(count)        `count` nested q … Q
//   hugeImage(side)           one side × side grey image on an A4 page
//   manyOperations(count)     `count` drawing operations
//   jpx(dir)                  an A4 page filled with a red JPEG 2000 image
//
//   await pdfOf([box(), nestedSaves(200_000), …])    the file's bytes
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { createDeflate, deflateSync } from "node:zlib";

const A4 = [595, 842];
const RED_BOX = "1 0 0 rg 50 50 200 300 re f";

/** A PDF of numbered objects: object 1 is the catalogue, object 2 the page tree. */
class PdfWriter {
  objects = [];

  add(body) {
    this.objects.push(body);
    return this.objects.length;
  }

  /** A stream object; `data` deflated here unless it is already. */
  stream(dict, data, { deflated = false } = {}) {
    const bytes = deflated ? data : deflateSync(Buffer.from(data));
    return this.raw(`${dict} /Filter /FlateDecode`, bytes);
  }

  /** A stream object of bytes as they are. */
  raw(dict, bytes) {
    return this.add(Buffer.concat([Buffer.from(`<< ${dict} /Length ${bytes.length} >>\nstream\n`), bytes, Buffer.from("\nendstream")]));
  }

  bytes() {
    const parts = [Buffer.from("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "latin1")];
    let offset = parts[0].length;
    const offsets = [];
    for (const [i, body] of this.objects.entries()) {
      const chunk = Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`), Buffer.from(body), Buffer.from("\nendobj\n")]);
      offsets.push(offset);
      offset += chunk.length;
      parts.push(chunk);
    }
    const entries = offsets.map((o) => `${String(o).padStart(10, "0")} 00000 n \n`).join("");
    parts.push(Buffer.from(`xref\n0 ${offsets.length + 1}\n0000000000 65535 f \n${entries}`));
    parts.push(Buffer.from(`trailer\n<< /Size ${offsets.length + 1} /Root 1 0 R >>\nstartxref\n${offset}\n%%EOF\n`));
    return Buffer.concat(parts);
  }
}

/** The PDF's bytes: each page made by its maker, which adds the objects it needs. */
export async function pdfOf(makers) {
  const pdf = new PdfWriter();
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  const tree = pdf.add(null);
  const kids = [];
  for (const make of makers) {
    const { size = A4, content, resources = "<< >>", extra = "" } = await make(pdf);
    const contents = pdf.stream("", content);
    kids.push(pdf.add(`<< /Type /Page /Parent ${tree} 0 R /MediaBox [0 0 ${size.join(" ")}] ${extra} /Resources ${resources} /Contents ${contents} 0 R >>`));
  }
  pdf.objects[tree - 1] = `<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(" ")}] /Count ${kids.length} >>`;
  return pdf.bytes();
}

/** A page of `size` points (and /UserUnit) with a red box 200 × 300 points from its corner. */
export const box = (size = A4, userUnit = 0) => () => ({ size, content: RED_BOX, extra: userUnit ? `/UserUnit ${userUnit}` : "" });

/** Forms F0 … F`depth`: F0 is a box, each further one draws the one below twice. */
export const nestedForms = (depth = 40) => (pdf) => {
  let form = pdf.stream("/Type /XObject /Subtype /Form /BBox [0 0 600 850]", "0 0 1 rg 10 10 5 5 re f");
  for (let k = 1; k <= depth; k++) {
    form = pdf.stream(
      `/Type /XObject /Subtype /Form /BBox [0 0 600 850] /Resources << /XObject << /F ${form} 0 R >> >>`,
      "q /F Do Q q 1 0 0 1 0.5 0.5 cm /F Do Q",
    );
  }
  return { content: "/F Do", resources: `<< /XObject << /F ${form} 0 R >> >>` };
};

/** `count` nested saves of the graphics state around a box. */
export const nestedSaves = (count = 200_000) => () => ({ content: `${"q\n".repeat(count)}${RED_BOX}\n${"Q\n".repeat(count)}` });

/** Deflates `rows` rows made by `row(y)`, a chunk at a time. */
function deflateRows(rows, row) {
  return new Promise((resolve, reject) => {
    const deflate = createDeflate({ level: 9 });
    const out = [];
    deflate.on("data", (d) => out.push(d));
    deflate.on("end", () => resolve(Buffer.concat(out)));
    deflate.on("error", reject);
    let y = 0;
    const more = () => {
      while (y < rows) {
        const chunk = [];
        for (let i = 0; i < 256 && y < rows; i++, y++) chunk.push(row(y));
        if (!deflate.write(Buffer.concat(chunk))) return deflate.once("drain", more);
      }
      deflate.end();
    };
    more();
  });
}

/** An A4 page filled with one side × side grey image, dark in its middle third. */
export const hugeImage = (side = 15000) => async (pdf) => {
  const light = Buffer.alloc(side, 0xf0);
  const banded = Buffer.alloc(side, 0xf0).fill(0x20, Math.floor(side / 3), Math.floor((2 * side) / 3));
  const data = await deflateRows(side, (y) => (y > side / 3 && y < (2 * side) / 3 ? banded : light));
  const image = pdf.stream(`/Type /XObject /Subtype /Image /Width ${side} /Height ${side} /ColorSpace /DeviceGray /BitsPerComponent 8`, data, { deflated: true });
  return { content: `q ${A4[0]} 0 0 ${A4[1]} 0 0 cm /Im Do Q`, resources: `<< /XObject << /Im ${image} 0 R >> >>` };
};

/** `count` drawing operations: small filled boxes (two operations each) over the page. */
export const manyOperations = (count = 3_000_000) => () => {
  // 1000 different lines, repeated: the stream deflates to a few hundred kilobytes.
  const lines = Array.from({ length: 1000 }, (_, i) => `${50 + (i % 50) * 10} ${50 + Math.floor(i / 50) * 30} 4 4 re f\n`).join("");
  return { content: Buffer.from(lines.repeat(Math.ceil(count / 2000))) };
};

/** An A4 page filled with a red JPEG 2000 image, made by ImageMagick's JPEG 2000 coder in `dir`. */
export const jpx = (dir) => (pdf) => {
  const file = join(dir, "red.jp2");
  execFileSync("convert", ["-size", "400x300", "xc:#d01010", file]);
  const image = pdf.raw("/Type /XObject /Subtype /Image /Width 400 /Height 300 /BitsPerComponent 8 /Filter /JPXDecode", readFileSync(file));
  return { content: `q ${A4[0]} 0 0 ${A4[1]} 0 0 cm /Im Do Q`, resources: `<< /XObject << /Im ${image} 0 R >> >>` };
};
