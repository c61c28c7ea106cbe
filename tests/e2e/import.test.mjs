// Import and recognition in the real web view: the image pipeline and source
// normalisation on the web view's own decoders and canvases, Tesseract with the
// Czech data through the Tesseract engine, and SANE's test backend through the
// host scanner.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { pollUntil, repoRoot, startApp } from "./lib/app.mjs";

const fixtures = join(repoRoot, "tests/commands/fixtures");

// Page-side helpers: small generated images and what their pixels look like.
const PAGE_LIB = `
  const imp = await window.__quilletImport();
  const blobBytes = async (blob) => new Uint8Array(await blob.arrayBuffer());
  // Left half red, right half blue (or transparent), so turns and flattening show.
  const canvasOf = (w, h, { transparent = false } = {}) => {
    const c = new OffscreenCanvas(w, h);
    const x = c.getContext("2d");
    x.fillStyle = "#f00"; x.fillRect(0, 0, Math.ceil(w / 2), h);
    if (!transparent) { x.fillStyle = "#00f"; x.fillRect(Math.ceil(w / 2), 0, w, h); }
    return c;
  };
  const encoded = async (w, h, type, opts = {}) =>
    blobBytes(await canvasOf(w, h, opts).convertToBlob({ type, quality: 0.95 }));
  // Bytes after the image's end change its length, not its pixels.
  const padded = (bytes, length) => { const out = new Uint8Array(Math.max(length, bytes.length)); out.set(bytes); return out; };
  // An APP1 EXIF segment with one orientation tag, right after SOI.
  const withOrientation = (jpeg, orientation) => {
    const exif = [0xff,0xe1,0,34, 0x45,0x78,0x69,0x66,0,0, 0x4d,0x4d,0,42,0,0,0,8, 0,1,
                  0x01,0x12,0,3,0,0,0,1,0,orientation,0,0, 0,0,0,0];
    const out = new Uint8Array(jpeg.length + exif.length);
    out.set(jpeg.subarray(0, 2)); out.set(exif, 2); out.set(jpeg.subarray(2), 2 + exif.length);
    return out;
  };
  const pixels = async (source, points) => {
    const bitmap = source instanceof ImageBitmap ? source : await createImageBitmap(new Blob([source]));
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const x = c.getContext("2d");
    x.drawImage(bitmap, 0, 0);
    const colour = ([px, py]) => {
      const [r, g, b, a] = x.getImageData(px, py, 1, 1).data;
      return a < 128 ? "clear" : r > 200 && g > 200 && b > 200 ? "white" : r > 200 && b < 60 ? "red" : b > 200 && r < 60 ? "blue" : "other";
    };
    return { width: bitmap.width, height: bitmap.height, colours: points.map(colour) };
  };
  const failure = async (promise) => { try { await promise; return "no failure"; } catch (e) { return e.message ?? String(e); } };
`;

function inPage(app, body, ...args) {
  return app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     (async (...args) => { ${PAGE_LIB} ${body} })(...args)
       .then(done, (e) => done({ failed: String(e && e.stack || e) }));`,
    ...args,
  );
}

const tempFiles = (app, prefix) => readdirSync(app.tempDir).filter((name) => name.startsWith(prefix));

describe("import", () => {
  let app;
  before(async () => {
    app = await startApp({ env: { SANE_CONFIG_DIR: join(fixtures, "sane/one-scanner") } });
    await app.waitFor("return !!window.__quilletImport");
    // Decoding large images and running Tesseract take a while on a busy machine.
    await app.command("POST", "/timeouts", { script: 120000 });
  });
  after(async () => {
    await app?.quit();
  });

  test("source images are normalised: sizes, types, byte limits, transparency and EXIF orientation", async () => {
    const results = await inPage(
      app,
      `const KiB = 1024;
      const gif = Uint8Array.from(atob("R0lGODlhAQABAIAAAP8AAAAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="), (c) => c.charCodeAt(0));
      const cases = {
        "small JPEG kept": [padded(await encoded(1200, 900, "image/jpeg"), 300 * KiB), "image/jpeg"],
        "JPEG over 600 KiB re-encoded": [padded(await encoded(1200, 900, "image/jpeg"), 700 * KiB), "image/jpeg"],
        "large PNG scaled and made JPEG": [await encoded(4000, 3000, "image/png"), "image/png"],
        "transparent PNG flattened onto white": [padded(await encoded(800, 800, "image/png", { transparent: true }), 900 * KiB), "image/png"],
        "1,000,000 pixels stay PNG": [padded(await encoded(1000, 1000, "image/png"), 601 * KiB), "image/png"],
        "1,001,000 pixels become JPEG": [padded(await encoded(1001, 1000, "image/png"), 601 * KiB), "image/png"],
        "GIF always re-encoded": [gif, "image/gif"], // its one pixel is transparent
        "unknown type decoded by content": [await encoded(40, 20, "image/png"), null],
        "thin image rounded": [await encoded(3000, 10, "image/png"), "image/png"],
        "hairline kept one pixel high": [await encoded(5000, 1, "image/png"), "image/png"],
        "EXIF orientation 6 turned upright": [withOrientation(await encoded(40, 20, "image/jpeg"), 6), "image/jpeg"],
        "EXIF orientation 1 kept": [withOrientation(await encoded(40, 20, "image/jpeg"), 1), "image/jpeg"],
        "corrupt bytes": [new Uint8Array([0xff, 0xd8, 1, 2, 3]), "image/jpeg"],
      };
      const out = {};
      for (const [name, [bytes, mime]] of Object.entries(cases)) {
        try {
          const r = await imp.normaliseSourceImage(bytes, mime);
          const same = r.bytes === bytes;
          const look = await pixels(r.bytes, [[0, 0], [r.width - 1, r.height - 1]]);
          out[name] = { mime: r.mime, size: [r.width, r.height], decoded: [look.width, look.height], same,
                        smaller: r.bytes.length < bytes.length, colours: look.colours,
                        orientation: imp.jpegOrientation(r.bytes) };
        } catch (e) {
          out[name] = { error: e.message };
        }
      }
      return out;`,
    );
    const expected = {
      "small JPEG kept": { mime: "image/jpeg", size: [1200, 900], same: true, colours: ["red", "blue"] },
      "JPEG over 600 KiB re-encoded": { mime: "image/jpeg", size: [1200, 900], same: false, smaller: true },
      "large PNG scaled and made JPEG": { mime: "image/jpeg", size: [2000, 1500], same: false },
      "transparent PNG flattened onto white": { mime: "image/png", size: [800, 800], colours: ["red", "white"] },
      "1,000,000 pixels stay PNG": { mime: "image/png", size: [1000, 1000], same: false },
      "1,001,000 pixels become JPEG": { mime: "image/jpeg", size: [1001, 1000] },
      "GIF always re-encoded": { mime: "image/jpeg", size: [1, 1], colours: ["white", "white"] },
      "unknown type decoded by content": { mime: "image/jpeg", size: [40, 20], same: false },
      "thin image rounded": { mime: "image/png", size: [2000, 7] },
      "hairline kept one pixel high": { mime: "image/png", size: [2000, 1] },
      // stored bytes look as the web view shows them: upright, without the tag
      "EXIF orientation 6 turned upright": { mime: "image/jpeg", size: [20, 40], same: false, colours: ["red", "blue"], orientation: 1 },
      "EXIF orientation 1 kept": { mime: "image/jpeg", size: [40, 20], same: true },
      "corrupt bytes": { error: "Not a readable image" },
    };
    for (const [name, want] of Object.entries(expected)) {
      const got = results[name];
      assert.ok(got, `${name}: ${JSON.stringify(results)}`);
      for (const [key, value] of Object.entries(want)) assert.deepEqual(got[key], value, `${name}: ${key} of ${JSON.stringify(got)}`);
      if (got.size) assert.deepEqual(got.decoded, got.size, `${name}: the bytes decode to the size given`);
    }
  });

  test("a PNG crop decodes to exactly the page's pixels, in as few channels as hold them", async () => {
    const r = await inPage(
      app,
      `// Noise defeats any shortcut of the encoder; a seeded generator keeps it the same each run.
      let seed = 7;
      const random = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 24;
      const page = async (w, h, grey) => {
        const data = new ImageData(w, h);
        for (let i = 0; i < data.data.length; i += 4) {
          const v = random();
          data.data.set(grey ? [v, v, v, 255] : [v, random(), random(), 255], i);
        }
        const c = new OffscreenCanvas(w, h);
        c.getContext("2d").putImageData(data, 0, 0);
        return { bitmap: await createImageBitmap(c), width: w, height: h };
      };
      const look = (source) => {
        const c = new OffscreenCanvas(source.width, source.height);
        c.getContext("2d").drawImage(source, 0, 0);
        return c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      };
      const out = {};
      const cases = {
        grey: [true, [10, 20, 300, 200]],
        colour: [false, [0, 0, 301, 217]],
        "grey past the page": [true, [250, 150, 100, 100]],
        "colour past the page": [false, [-20, -10, 120, 90]],
      };
      for (const [name, [grey, rect]] of Object.entries(cases)) {
        const image = await page(320, 240, grey);
        const crop = await imp.cropImage(image, rect);
        const decoded = await createImageBitmap(new Blob([crop.bytes], { type: crop.mime }));
        const got = look(decoded);
        const want = look(imp.cropCanvas(image, rect));
        let differing = 0;
        for (let i = 0; i < want.length; i++) if (got[i] !== want[i]) differing++;
        out[name] = { mime: crop.mime, size: [crop.width, crop.height, decoded.width, decoded.height], colourType: crop.bytes[25], differing };
      }
      return out;`,
    );
    const expected = {
      grey: { size: [300, 200], colourType: 0 },
      colour: { size: [301, 217], colourType: 2 },
      "grey past the page": { size: [100, 100], colourType: 4 },
      "colour past the page": { size: [120, 90], colourType: 6 },
    };
    for (const [name, want] of Object.entries(expected)) {
      const got = r[name];
      assert.ok(got, JSON.stringify(r));
      assert.equal(got.mime, "image/png", name);
      assert.deepEqual(got.size, [...want.size, ...want.size], name);
      assert.equal(got.differing, 0, `${name}: bytes that differ from the page's`);
      assert.equal(got.colourType, want.colourType, `${name}: PNG colour type`);
    }
  });

  test("the pipeline bounds, turns, crops and encodes page images", async () => {
    const r = await inPage(
      app,
      `const decode = async (w, h, type = "image/jpeg") => imp.decodeImage(await encoded(w, h, type), type);
      const size = (i) => [i.width, i.height, i.bitmap.width, i.bitmap.height];
      const out = {};
      out.photo = size(await decode(6000, 4000));
      const narrow = await createImageBitmap(canvasOf(2999, 100));
      const kept = { bitmap: narrow, width: 2999, height: 100 };
      out.keptItself = (await imp.downscaleImage(kept)) === kept;
      const wide = { bitmap: await createImageBitmap(canvasOf(3001, 1)), width: 3001, height: 1 };
      const bounded = await imp.downscaleImage(wide);
      out.line = [...size(bounded), wide.bitmap.width];
      // a side never rounds to nothing
      out.hair = size(await imp.downscaleImage({ bitmap: await createImageBitmap(canvasOf(10000, 1)), width: 10000, height: 1 }));
      out.fromCanvas = size(await imp.bitmapFromCanvas(canvasOf(4500, 300)));
      out.unreadable = await failure(imp.decodeImage(new Uint8Array([1, 2, 3]), "image/png"));
      const turnedByExif = await imp.decodeImage(withOrientation(await encoded(40, 20, "image/jpeg"), 6), "image/jpeg");
      out.exif = [turnedByExif.width, turnedByExif.height, ...(await pixels(turnedByExif.bitmap, [[10, 2], [10, 37]])).colours];

      const thumb = async (w, h) => {
        const image = await decode(w, h, "image/png");
        const url = await imp.makeThumbnail(image);
        const blob = await (await fetch(url)).blob();
        URL.revokeObjectURL(url);
        return [blob.type, ...Object.values(await pixels(new Uint8Array(await blob.arrayBuffer()), [])).slice(0, 2)];
      };
      out.thumbs = [await thumb(100, 50), await thumb(4800, 10)];

      const page = await decode(2000, 1500, "image/png");
      const crop = async (rect) => { const e = await imp.cropImage(page, rect); return [e.mime, e.width, e.height, e.bytes[0]]; };
      out.crops = [await crop([0, 0, 1000, 1200]), await crop([0, 0, 1001, 1200])];
      const beyond = await imp.cropImage({ ...page, width: 10, height: 10, bitmap: await createImageBitmap(canvasOf(10, 10)) }, [0, 0, 20, 20]);
      out.beyond = (await pixels(beyond.bytes, [[1, 1], [15, 15]])).colours;
      const whole = await imp.encodeWholeImage(page);
      out.whole = [whole.mime, whole.width, whole.height];

      const turn = async (degrees) => {
        const source = { bitmap: await createImageBitmap(canvasOf(40, 20)), width: 40, height: 20 };
        const turned = await imp.rotateImageQuarter(source, degrees);
        const look = await pixels(turned.bitmap, [[10, 2], [10, 37]]);
        return [turned.width, turned.height, look.width, look.height, ...look.colours, source.bitmap.width];
      };
      out.turns = [await turn(90), await turn(-90)];
      out.tooLarge = await failure(imp.canvasToBlob(new OffscreenCanvas(20000, 20000), "image/png"));
      return out;`,
    );
    assert.deepEqual(r.photo, [3000, 2000, 3000, 2000]);
    assert.equal(r.keptItself, true);
    assert.deepEqual(r.line, [3000, 1, 3000, 1, 0], "a bounded image releases its source");
    assert.deepEqual(r.hair, [3000, 1, 3000, 1]);
    assert.deepEqual(r.fromCanvas, [3000, 200, 3000, 200]);
    assert.equal(r.unreadable, "Not a readable image");
    assert.deepEqual(r.exif, [20, 40, "red", "blue"], "a page is upright as the web view shows it");
    assert.deepEqual(r.thumbs, [
      ["image/jpeg", 100, 50],
      ["image/jpeg", 240, 1],
    ]);
    assert.deepEqual(r.crops, [
      ["image/png", 1000, 1200, 0x89],
      ["image/jpeg", 1001, 1200, 0xff],
    ]);
    assert.deepEqual(r.beyond, ["red", "clear"], "a crop past the page is transparent there");
    assert.deepEqual(r.whole, ["image/jpeg", 2000, 1500]);
    // clockwise the left (red) half goes to the top; the source bitmap is released
    assert.deepEqual(r.turns, [
      [20, 40, 20, 40, "red", "blue", 0],
      [20, 40, 20, 40, "blue", "red", 0],
    ]);
    assert.equal(r.tooLarge, "Could not encode image");
  });

  test("the import session holds its pages encoded, decoding only to turn them, and lets their thumbnails go when it closes", async () => {
    const r = await inPage(
      app,
      `const session = new imp.ImportSession();
      const pages = [];
      const decoded = [];
      for (const [w, h] of [[300, 200], [1200, 1100]]) {
        const image = await imp.decodeImage(await encoded(w, h, "image/png"), "image/png");
        decoded.push(image);
        pages.push(await session.addPage("p", image));
      }
      await session.rotatePage(pages[0].id, 180);
      const turned = session.pages.value[0];
      const readable = async (url) => { try { await (await fetch(url)).blob(); return true; } catch { return false; } };
      const held = session.pages.value;
      const out = {
        released: decoded.map((d) => d.bitmap.width),
        kept: held.map((p) => [Object.keys(p.image).sort().join(" "), p.image.mime, p.image.bytes instanceof Uint8Array]),
        // turned a half turn: the red left half is now on the right
        turned: await pixels(turned.image.bytes, [[10, 100], [290, 100]]),
        thumbs: [await readable(turned.thumbUrl), await readable(pages[0].thumbUrl)],
      };
      session.close();
      out.afterClose = await Promise.all(held.map((p) => readable(p.thumbUrl)));
      return out;`,
    );
    assert.deepEqual(r.released, [0, 0], "the decoded bitmaps are closed once the pages are encoded");
    assert.deepEqual(r.kept, [
      ["bytes height mime width", "image/png", true],
      ["bytes height mime width", "image/png", true],
    ]);
    assert.deepEqual(r.turned.colours, ["blue", "red"]);
    assert.deepEqual(r.thumbs, [true, false], "a turn revokes the old thumbnail");
    assert.deepEqual(r.afterClose, [false, false]);
  });

  test("the shell hands Tesseract to the OCR manager first", async () => {
    const ids = await inPage(app, `return imp.ocrManager.engines.value.map((e) => e.id);`);
    assert.equal(ids[0], "tesseract");
    assert.deepEqual(ids.slice(1), ids.length > 1 ? ["assistant"] : []);
  });

  test("Tesseract reads the Czech page through the engine and its image is gone afterwards", async () => {
    const png = readFileSync(join(fixtures, "czech_lines.png")).toString("base64");
    const r = await inPage(
      app,
      `const [png] = args;
      const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
      const engine = await imp.ocrManager.resolveEngine();
      const result = await engine.recognize({ bytes, mime: "image/png" }, { lang: imp.ocrManager.lang.value });
      const wrongLanguage = await failure(engine.recognize({ bytes, mime: "image/png" }, { lang: "xyz" }));
      return { id: engine.id, name: engine.name, result, wrongLanguage };`,
      png,
    );
    assert.equal(r.id, "tesseract", JSON.stringify(r));
    assert.equal(r.name, "Tesseract (local)");
    assert.deepEqual(r.result, { text: "Příliš žluťoučký kůň\núpěl ďábelské ódy.\nŠkola v přírodě\n" });
    assert.match(r.wrongLanguage, /^Tesseract failed: .*xyz/s);
    assert.deepEqual(tempFiles(app, "braille_ocr_"), []);
  });

  test("a page scanned through SANE's test backend arrives as PNG bytes and its file is removed", async () => {
    const r = await inPage(
      app,
      `const page = await new imp.HostScanner().scan();
      const look = await pixels(page.bytes, []);
      return { mime: page.mime, head: Array.from(page.bytes.subarray(0, 8)), size: [look.width, look.height] };`,
    );
    assert.equal(r.mime, "image/png", JSON.stringify(r));
    assert.deepEqual(r.head, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.ok(r.size[0] > 0 && r.size[1] > 0);
    await pollUntil(() => tempFiles(app, "braille_scan_").length === 0, "the scanned file to be removed");
  });
});
