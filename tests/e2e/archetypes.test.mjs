// Archetype runs in the real application: a document's source image goes
// through Tesseract with the Czech data and comes back as a proposal in the
// assistant conversation, upright however the user turned it, and the image
// written for Tesseract is gone afterwards.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { repoRoot, startApp } from "./lib/app.mjs";

const fixture = (path) => readFileSync(join(repoRoot, path)).toString("base64");
const UPRIGHT = fixture("tests/commands/fixtures/czech_lines.png");
// The same page turned a quarter clockwise (ImageMagick's -rotate 90).
const TURNED = fixture("tests/e2e/fixtures/czech_lines_turned.png");
const RECOGNISED = "Příliš žluťoučký kůň úpěl ďábelské ódy. Škola v přírodě";

// Runs `body` in the page with the import module (`imp`), the assistant
// session (`session`), the book store (`store`) and `run(id)`, which runs the
// document's archetype and answers what was announced and alerted.
function inPage(app, body, ...args) {
  return app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     (async () => {
       const imp = await window.__quilletImport();
       const assistant = await window.__quilletAssistant();
       const session = assistant.assistantSession ?? assistant.startAssistantSession();
       const store = session.docs;
       await store.ready;
       const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
       const documentWith = async (base64, rotation) => {
         const id = store.addDocument();
         const image = await imp.normaliseSourceImage(bytesOf(base64), "image/png");
         await store.setSourceImage(id, image.bytes, { mime: image.mime, width: image.width, height: image.height });
         store.rotateSourceImage(id, rotation);
         store.setArchetype(id, "plain-text");
         return id;
       };
       const run = async (id) => {
         const announced = [];
         const alerts = [];
         const host = { dialogs: { alert: async (message, title) => { alerts.push([message, title]); }, confirm: async () => true } };
         await imp.runArchetype(host, (message) => announced.push(message), id);
         return { announced, alerts };
       };
       return (async (...args) => { ${body} })(...args);
     })().then(done, (e) => done({ failed: String((e && e.stack) || e) }));`,
    ...args,
  );
}

describe("archetype runs", () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.waitFor("return !!window.__quilletImport && !!window.__quilletAssistant");
    // Tesseract takes a while on a busy machine.
    await app.command("POST", "/timeouts", { script: 120000 });
  });
  after(async () => {
    await app?.quit();
  });

  const tempImages = () => readdirSync(app.tempDir).filter((name) => name.startsWith("braille_ocr_"));

  // The source as stored, and the same page stored turned with the rotation that shows it upright.
  for (const [name, image, rotation] of [
    ["an upright page", UPRIGHT, 0],
    ["a page stored sideways and turned upright in the Source panel", TURNED, 270],
  ]) {
    test(`OCR of ${name} proposes the recognised lines as rows; the image for Tesseract is gone`, async () => {
      const r = await inPage(
        app,
        `const id = await documentWith(args[0], args[1]);
        store.fillDocument(id, [{ id: "r-a", type: "text", data: "kept" }, { id: "r-b", type: "text", data: "as it was" }]);
        const outcome = await run(id);
        const [user, reply] = session.messages.value.slice(-2);
        return { ...outcome, user: user.text, model: reply.model, state: reply.proposalState, proposal: reply.proposal,
                 mine: reply.proposal?.docId === id, active: store.activeDocId.value === id,
                 rows: store.findNodeById(id).items.map((r) => r.data) };`,
        image,
        rotation,
      );
      assert.deepEqual(r.alerts, [], JSON.stringify(r));
      assert.deepEqual(r.announced, [
        "Running Tesseract (local)…",
        "OCR proposed 1 row — review in the Assistant panel",
      ]);
      assert.equal(r.user, "Plain text (OCR): Tesseract (local)");
      assert.equal(r.model, "Tesseract (local)");
      assert.equal(r.state, "pending");
      assert.equal(r.proposal.summary, "OCR (Tesseract (local)): 1 row");
      assert.deepEqual(
        r.proposal.operations.map(({ op, index, rows }) => ({ op, index, rows })),
        [{ op: "insert", index: 2, rows: [{ type: "text", data: RECOGNISED }] }],
      );
      assert.ok(r.mine && r.active, "proposed for the run's document, which is shown");
      assert.deepEqual(r.rows, ["kept", "as it was"], "the document waits for the proposal to be applied");
      assert.deepEqual(tempImages(), []);
    });
  }

  test("a source is turned clockwise by its rotation and keeps its kind of image", async () => {
    const r = await inPage(
      app,
      `// Left half red, right half blue.
      const encoded = async (type) => {
        const c = new OffscreenCanvas(40, 20);
        const x = c.getContext("2d");
        x.fillStyle = "#f00"; x.fillRect(0, 0, 20, 20);
        x.fillStyle = "#00f"; x.fillRect(20, 0, 20, 20);
        return new Uint8Array(await (await c.convertToBlob({ type, quality: 0.95 })).arrayBuffer());
      };
      const look = async ({ bytes, mime }) => {
        const bitmap = await createImageBitmap(new Blob([bytes]));
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const x = c.getContext("2d");
        x.drawImage(bitmap, 0, 0);
        const colour = (px, py) => { const [r, , b] = x.getImageData(px, py, 1, 1).data; return r > 200 && b < 60 ? "red" : b > 200 && r < 60 ? "blue" : "other"; };
        // the colour at the top left and at the bottom right
        return [mime, bitmap.width, bitmap.height, colour(2, 2), colour(bitmap.width - 3, bitmap.height - 3)];
      };
      const png = await encoded("image/png");
      const jpeg = await encoded("image/jpeg");
      const webp = await encoded("image/webp");
      const out = {};
      for (const rotation of [0, 90, 180, 270]) out[rotation] = await look(await imp.uprightImage({ bytes: png, mime: "image/png" }, rotation));
      out.asStored = (await imp.uprightImage({ bytes: png, mime: "image/png" }, 0)).bytes === png;
      out.jpeg = await look(await imp.uprightImage({ bytes: jpeg, mime: "image/jpeg" }, 90));
      out.webp = (await imp.uprightImage({ bytes: webp, mime: "image/webp" }, 90)).mime;
      return out;`,
    );
    assert.deepEqual(r, {
      0: ["image/png", 40, 20, "red", "blue"],
      // a quarter clockwise takes the left (red) half to the top
      90: ["image/png", 20, 40, "red", "blue"],
      180: ["image/png", 40, 20, "blue", "red"],
      270: ["image/png", 20, 40, "blue", "red"],
      asStored: true,
      jpeg: ["image/jpeg", 20, 40, "red", "blue"],
      webp: "image/png",
    });
  });
  test("the assistant is sent a turned source upright, as the Source panel shows it", async () => {
    const r = await inPage(
      app,
      `// 40 × 20 stored, turned a quarter clockwise: the model must see 20 × 40.
      const c = new OffscreenCanvas(40, 20);
      c.getContext("2d").fillRect(0, 0, 20, 20);
      const png = new Uint8Array(await (await c.convertToBlob({ type: "image/png" })).arrayBuffer());
      const id = store.addDocument();
      await store.setSourceImage(id, png, { mime: "image/png", width: 40, height: 20 });
      store.rotateSourceImage(id, 90);
      store.setActiveDocument(id);
      let sent = null;
      const client = {
        name: "Eyes · test",
        capabilities: { vision: true, tools: true, reasoning: false },
        async stream(request) {
          sent = request.messages.at(-1).parts.find((p) => p.type === "image");
          return { text: "ok", toolCalls: [], finishReason: "stop" };
        },
      };
      const before = session.host.peek();
      session.setHost({ ...before, getVisionProvider: async () => client, getChatProvider: async () => client,
                        loadSettings: async () => ({ chatProvider: "custom", chatModel: "m", effort: "medium" }) });
      try {
        await session.send("what is this?", { forceImage: true });
      } finally {
        session.setHost(before);
      }
      const bitmap = await createImageBitmap(new Blob([sent.data]));
      return [sent.mime, bitmap.width, bitmap.height];`,
    );
    assert.deepEqual(r, ["image/png", 20, 40]);
  });
});
