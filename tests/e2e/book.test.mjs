// The road from rows to paper in the real application: two typed rows are
// exported from the Book tab as BRF, PEF and PDF through the native save
// dialog, and embossed through the print tool, whose `lp` is a recording
// stand-in placed first on PATH (and then one that refuses the job).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { answerFileDialog, appWindows, pollUntil, startApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const ANNOUNCED = `return document.querySelector(".sr-announce")?.textContent`;

let app;
let dir;

/** A ribbon button of the shown tab by its label, clicked as the user does. */
async function press(label) {
  const button = await app.execute(
    `return [...document.querySelectorAll(".ribbon__panel .ribbon-btn")].find((b) => b.querySelector(".ribbon-btn__label")?.textContent === arguments[0]) ?? null`,
    label,
  );
  assert.ok(button, `no ribbon button ${label}`);
  await app.click(Object.values(button)[0]);
}

const announced = (text, timeout = 30000) => app.waitFor(`${ANNOUNCED} === ${JSON.stringify(text)}`, { timeout });

/** Exports through the Book tab's button and the native save dialog; the file's bytes. */
async function exportAs(label, file) {
  const path = join(dir, file);
  await press(label);
  await answerFileDialog(app, "Save", path);
  await announced(`${label} exported successfully`);
  return readFileSync(path);
}

function pefSchema() {
  const jar = readdirSync("/usr/share/java").find((f) => /^brailleUtils-core.*\.jar$/.test(f));
  assert.ok(jar, "brailleUtils-core jar not installed");
  execFileSync("unzip", ["-q", "-o", join("/usr/share/java", jar), "*pef-2008-1-full.rng", "-d", dir]);
  return join(dir, "org/daisy/braille/pef/resource-files/pef-2008-1-full.rng");
}

// The recording lp: its arguments one a line, and the bytes of the file it was given.
function recordingLp(bin, record) {
  mkdirSync(bin, { recursive: true });
  const script = `#!/bin/sh
printf '%s\\n' "$@" > '${record}/args.tmp'
for last; do :; done
cat "$last" > '${record}/bytes'
mv '${record}/args.tmp' '${record}/args'
`;
  writeFileSync(join(bin, "lp"), script);
  chmodSync(join(bin, "lp"), 0o755);
}

before(async () => {
  dir = mkdtempSync(join(tmpdir(), "quillet-e2e-book-"));
  recordingLp(join(dir, "bin"), dir);
  app = await startApp({ env: { PATH: `${join(dir, "bin")}:${process.env.PATH}` } });
  await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
  const area = await app.execute("return document.activeElement");
  await app.sendKeys(Object.values(area)[0], `Žluťoučký kůň${ENTER}Druhý řádek & <b>${ENTER}`);
  await app.waitFor(`return document.querySelectorAll(".editor-row:not(.editor-row--trailing)").length === 2`);
  await app.click(await app.findElement("#ribbon-tab-book"));
  await app.findElement("#ribbon-panel-book");
});

after(async () => {
  await app?.quit();
  rmSync(dir, { recursive: true, force: true });
});

describe("Book tab", () => {
  let brf;

  it("exports BRF with CR LF line ends in the Czech table", async () => {
    brf = await exportAs("BRF", "kniha.brf");
    const text = brf.toString("latin1");
    const lines = text.split("\r\n");
    assert.equal(lines.length, 2, JSON.stringify(text));
    assert.doesNotMatch(text, /[^\r]\n|\r(?!\n)/);
    assert.ok(lines.every((l) => l.length > 0));
  });

  it("exports PEF that the PEF 2008-1 schema accepts", async () => {
    const pef = await exportAs("PEF", "kniha.pef");
    assert.match(pef.toString("utf8"), /<row>⠠/);
    execFileSync("xmllint", ["--noout", "--relaxng", pefSchema(), join(dir, "kniha.pef")], { stdio: "pipe" });
  });

  it("exports the braille PDF and the emboss bundle each from a worker let go after it, and qpdf finds the PDFs sound", async () => {
    // Count the workers the page starts and what they answer.
    await app.execute(`const Base = window.Worker;
      window.__workers = [];
      window.Worker = class extends Base {
        constructor(url, options) {
          super(url, options);
          window.__workers.push(String(url).replace(/.*\\//, ""));
          this.addEventListener("message", (e) => window.__workers.push(e.data.kind));
        }
      };`);
    const pdf = await exportAs("PDF", "kniha_braille.pdf");
    assert.equal(pdf.subarray(0, 5).toString(), "%PDF-");
    assert.match(execFileSync("qpdf", ["--check", join(dir, "kniha_braille.pdf")], { encoding: "utf8" }), /No syntax or stream encoding errors/);

    await press("Emboss bundle");
    await answerFileDialog(app, "Save", join(dir, "kniha_bundle.zip"));
    await announced("PDF + NC bundle exported successfully");
    execFileSync("unzip", ["-q", "-o", join(dir, "kniha_bundle.zip"), "-d", join(dir, "bundle")]);
    const inBundle = readdirSync(join(dir, "bundle"));
    assert.deepEqual(inBundle.sort(), ["Untitled_braille.pdf", "Untitled_page_1.nc"]);
    assert.match(execFileSync("qpdf", ["--check", join(dir, "bundle", "Untitled_braille.pdf")], { encoding: "utf8" }), /No syntax or stream encoding errors/);

    // Each export started a worker of its own, which asked for the pages and the fonts.
    const seen = (await app.execute("return window.__workers")).map((k) => (/^pdfWorker.*\.js$/.test(k) ? "start" : k));
    assert.deepEqual(seen.filter((k) => k !== "font" && k !== "pages"), ["start", "ready", "done", "start", "ready", "done"]);
    assert.ok(seen.includes("pages") && seen.includes("font"));
  });

  it("embosses through the print tool: the dialog's values reach lp with exactly the BRF bytes", async () => {
    await press("Index Braille (ibPrint)");
    await app.findElement("dialog.print-dialog #pd-copies");
    assert.equal(await app.execute(`return document.getElementById("pd-copies").value`), "1");
    // Replace the proposed values as the user types them.
    for (const [field, value] of [["copies", "2"], ["embosserName", "Embosser_Test"]]) {
      const input = await app.findElement(`#pd-${field}`);
      await app.command("POST", `/element/${input}/clear`, {});
      await app.sendKeys(input, value);
    }
    await app.click(await app.findElement(".print-dialog__btn--ok"));
    await announced("Sent to Index Braille (ibPrint)");
    const args = await pollUntil(() => {
      try {
        return readFileSync(join(dir, "args"), "utf8");
      } catch {
        return null;
      }
    }, "the recording lp");
    const lines = args.trim().split("\n");
    assert.deepEqual(lines.slice(0, -1), ["-d", "Embosser_Test", "-n", "2", "-o", "raw", "--"]);
    assert.deepEqual(readFileSync(join(dir, "bytes")), brf);
  });

  it("a job CUPS refuses says the print system refused it, with its reason, and points to the printer name", async () => {
    writeFileSync(join(dir, "bin", "lp"), "#!/bin/sh\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    await press("Index Braille (ibPrint)");
    await app.findElement("dialog.print-dialog #pd-copies");
    await app.click(await app.findElement(".print-dialog__btn--ok"));
    const title = "Failed to print: Index Braille \\(ibPrint\\)";
    const box = await pollUntil(() => appWindows(app, `^${title}$`, { visibleOnly: true })[0], "the failure's message box", 30000);
    // What the box shows, read off the screen.
    const png = execFileSync("import", ["-window", box, "-resize", "200%", "png:-"]);
    const shown = execFileSync("tesseract", ["-", "-", "-l", "eng"], { input: png, encoding: "utf8", stdio: ["pipe", "pipe", "ignore"] })
      .replace(/\s+/g, " ");
    assert.match(shown, /The print system refused the job\. Check the embosser.s printer name in the print dialog\. Reason: [lI]p: The printer or class does not exist/, shown); // OCR may read "l" as "I"
    assert.doesNotMatch(shown, /Could not start/, shown);
    execFileSync("xdotool", ["windowfocus", "--sync", box]);
    execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
    await pollUntil(() => !appWindows(app, `^${title}$`, { visibleOnly: true })[0], "the message box to close");
  });
});
