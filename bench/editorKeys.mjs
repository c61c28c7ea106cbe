// Helpers of the benchmarks that type into the editor of the real application.
const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const CTRL = "\uE009";
const RELEASE = "\uE000";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Types into whatever has the focus. */
export async function focusedKeys(app, text) {
  const el = await app.execute("return document.activeElement");
  await app.sendKeys(Object.values(el)[0], text);
}

/** Fills the fresh document with `rows` by pasting them after a first row; the paste's milliseconds. */
export async function pasteRows(app, rows) {
  await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
  await focusedKeys(app, `start${ENTER}${ESCAPE}`);
  await app.waitFor(`return document.querySelectorAll(".editor-row:not(.editor-row--trailing)").length === 1`);
  const written = await app.invoke("plugin:clipboard-manager|write_text", { text: JSON.stringify(rows) });
  if (written.error) throw new Error(written.error);
  await app.execute(`document.querySelector(".editor-row:not(.editor-row--trailing) .editor-row__cell--handle").click();
    document.querySelector(".editor-area").focus();`);
  const pasteStart = Date.now();
  await focusedKeys(app, `${CTRL}v${RELEASE}`);
  // The grid holds only the rows near the view; it tells how many it has.
  await app.waitFor(`return document.querySelector(".row-list")?.getAttribute("aria-rowcount") === "${rows.length + 1}"`, { timeout: 120000 });
  return Date.now() - pasteStart;
}

/**
 * Opens row `index` for editing and times each later key from its keydown to
 * the frame after its braille changed, into `window.__lat`.
 */
export async function watchKeystrokes(app, index, settleMs = 1000) {
  // Rows away from the view are shown in full only once their block comes near it.
  const block = `document.querySelectorAll(".row-list > tbody.row-list__block")[${Math.floor(index / 50)}]`;
  await app.execute(`${block}.scrollIntoView({ block: "center" });`);
  await app.waitFor(`
    const cell = ${block}.querySelectorAll("[data-content-cell]")[${index % 50}];
    window.__benchRowId = cell?.getAttribute("data-content-cell");
    return cell?.querySelector("textarea") != null;`);
  await app.execute(`
    const id = window.__benchRowId;
    document.querySelector('[data-content-cell="' + id + '"] textarea').focus();
    const braille = document.querySelector('[data-braille-cell="' + id + '"]');
    window.__lat = [];
    let start = 0;
    window.addEventListener("keydown", () => { start = performance.now(); }, true);
    new MutationObserver(() => {
      if (!start) return;
      const t0 = start; start = 0;
      requestAnimationFrame(() => window.__lat.push(performance.now() - t0));
    }).observe(braille, { childList: true, characterData: true, subtree: true });`);
  await focusedKeys(app, ENTER);
  await sleep(settleMs);
}
