// The Tesseract program as a user may set it: by its name, found on the search
// path, or a program chosen in Settings through the host's own file dialog,
// which the host remembers. A program path the page names otherwise is never
// started, whatever a script in the page does.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { answerFileDialog, repoRoot, startApp } from "./lib/app.mjs";

const PAGE = readFileSync(join(repoRoot, "tests/commands/fixtures/czech_lines.png")).toString("base64");

/**
 * Runs the plain-text archetype on a new document of the Czech page, with
 * that program path set first (null: as it is).
 */
function runWithPath(app, exePath) {
  return app.executeAsync(
    `const [exePath, base64, done] = arguments;
     (async () => {
       const imp = await window.__quilletImport();
       const assistant = await window.__quilletAssistant();
       const session = assistant.assistantSession ?? assistant.startAssistantSession();
       const store = session.docs;
       await store.ready;
       if (exePath !== null) imp.ocrManager.engines.value.find((e) => e.id === "tesseract").setExecutablePath(exePath);
       const id = store.addDocument();
       const image = await imp.normaliseSourceImage(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)), "image/png");
       await store.setSourceImage(id, image.bytes, { mime: image.mime, width: image.width, height: image.height });
       store.setArchetype(id, "plain-text");
       const alerts = [];
       const announced = [];
       const host = { dialogs: { alert: async (message, title) => { alerts.push([message, title]); }, confirm: async () => true } };
       await imp.runArchetype(host, (message) => announced.push(message), id);
       return { alerts, announced };
     })().then(done, (e) => done({ failed: String((e && e.stack) || e) }));`,
    exePath,
    PAGE,
  );
}

/** Clicks the element matching `css` whose text is `text`, once there is one. */
async function clickText(app, css, text) {
  const find = `return [...document.querySelectorAll(${JSON.stringify(css)})].find((e) => e.textContent === ${JSON.stringify(text)}) ?? null`;
  await app.waitFor(find.replace("?? null", "") + " !== undefined");
  await app.click(Object.values(await app.execute(find))[0]);
}

describe("Tesseract program path", () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.waitFor("return !!window.__quilletImport && !!window.__quilletAssistant");
    await app.command("POST", "/timeouts", { script: 120000 });
  });
  after(async () => {
    await app?.quit();
  });

  test("a bare program name runs the Tesseract found on the search path", async () => {
    const r = await runWithPath(app, "tesseract");
    assert.deepEqual(r.alerts, [], JSON.stringify(r));
    assert.deepEqual(r.announced, ["Running Tesseract (local)…", "OCR proposed 1 row — review in the Assistant panel"]);
  });

  test("a path where no program is found is named, with Settings to correct it", async () => {
    const r = await runWithPath(app, "/opt/nowhere/tesseract");
    assert.deepEqual(r, {
      alerts: [
        [
          "No OCR engine is available: Tesseract (local) cannot be started from “/opt/nowhere/tesseract”. Choose the program in Settings, or configure an assistant provider with image support.",
          "Plain text (OCR)",
        ],
      ],
      announced: [],
    });
  });

  test("a script in the page cannot start a program of its own through the OCR or print commands", async () => {
    const ran = join(app.dirs.root, "ran");
    // What such a script can do: write a shell script where it may write, then name a shell as the program.
    const r = await app.executeAsync(
      `const [ran, temp, done] = arguments;
       const ipc = window.__QUILLET_IPC__;
       const call = (cmd, args) => ipc.post({ cmd, args });
       (async () => {
         const script = temp + "/braille_ocr_1.png";
         await call("plugin:fs|write_file", { path: script, data: new TextEncoder().encode("touch '" + ran + "'\\n") });
         const ocr = await call("ocr_tesseract", { exePath: "/bin/sh", imagePath: script, lang: "ces" });
         const available = await call("tesseract_available", { exePath: "/bin/sh" });
         const print = await call("print_ibprint", {
           bytes: new TextEncoder().encode("touch '" + ran + "'\\n"), ibprintPath: "/bin/sh", embosserName: "-s", copies: null });
         // The same through the Tesseract engine, as the page's own code would.
         const imp = await window.__quilletImport();
         const engine = imp.ocrManager.engines.value.find((e) => e.id === "tesseract");
         engine.setExecutablePath("/bin/sh");
         const recognized = await engine.recognize({ bytes: new Uint8Array([1]), mime: "image/png" }, { lang: "ces" })
           .then((ok) => ({ ok }), (error) => ({ error: String(error) }));
         engine.setExecutablePath("");
         return { ocr, available, print, recognized };
       })().then(done, (e) => done({ failed: String((e && e.stack) || e) }));`,
      ran,
      app.tempDir,
    );
    assert.deepEqual(r, {
      ocr: { error: "tesseract_refused: /bin/sh" },
      available: { ok: false },
      print: { error: "print_tool_refused: /bin/sh" },
      recognized: {
        error:
          "Error: The program “/bin/sh” was not chosen for Tesseract, so it is not started. Choose the Tesseract program in Settings.",
      },
    });
    assert.equal(existsSync(ran), false, "nothing the page named was started");
  });

  test("a program chosen in Settings through the host's dialog runs, also after a restart", async () => {
    // A stand-in Tesseract in a folder of its own, as one installed beside the system's.
    const folder = join(app.dirs.root, "ocr bin");
    mkdirSync(folder);
    const program = join(folder, "tesseract");
    writeFileSync(program, "#!/bin/sh\nprintf 'Chosen program read %s\\n' \"$4\"\n");
    chmodSync(program, 0o755);

    await app.click(await app.findElement("#ribbon-tab-view"));
    await clickText(app, ".ribbon-btn__label", "Settings");
    await app.waitFor(`return document.querySelector("dialog.settings-dialog[open]")`);
    await clickText(app, "dialog.settings-dialog button", "Choose program…");
    await answerFileDialog(app, "Choose the Tesseract program", program);
    const field = `[...document.querySelectorAll("dialog.settings-dialog label")].find((l) => l.textContent.startsWith("Program path")).querySelector("input")`;
    await app.waitFor(`return ${field}.value === ${JSON.stringify(program)}`);
    assert.equal(await app.execute(`return document.querySelector(".sr-announce")?.textContent`), `Program: ${program}`);
    // Back from the native dialog, the focus is on the button that opened it.
    await app.waitFor(`return document.activeElement?.textContent === "Choose program…"`);
    await clickText(app, "dialog.settings-dialog button", "Close");

    const proposals = async () => {
      const r = await runWithPath(app, null);
      assert.deepEqual(r.alerts, [], JSON.stringify(r));
      return app.executeAsync(`const done = arguments[0];
        window.__quilletAssistant().then((a) => done((a.assistantSession ?? a.startAssistantSession()).messages.value.at(-1)
          ?.proposal?.operations.flatMap((o) => o.rows ?? []).map((row) => row.data) ?? null));`);
    };
    assert.match(JSON.stringify(await proposals()), /Chosen program read ces/);

    app = await app.restart();
    await app.waitFor("return !!window.__quilletImport && !!window.__quilletAssistant");
    await app.command("POST", "/timeouts", { script: 120000 });
    assert.match(JSON.stringify(await proposals()), /Chosen program read ces/);
  });
});
