// Driven by bench/assistant-panel (not run on its own): see there.
//
// A reply of 5,000 deltas streams from a loopback provider through the native
// HTTP fetch into a conversation of 200 messages shown in the Assistant panel.
// 1. Main-thread time per event: the CPU time of the web process's main
//    thread over the stream (everything it did: reading the stream, the
//    session, rendering, layout, painting), less the same thread's time over
//    an idle stretch as long, divided by the events (goal: < 2 ms).
// 2. The same stream while 40 keys are typed into a 1,000-row document: each
//    key from its keydown to the frame after its braille changed (goal: < 16 ms).
import { descendantsOf, processName, startApp } from "../tests/e2e/lib/app.mjs";
import { sse, startFakeProvider } from "../tests/fake-provider/server.mjs";
import { focusedKeys, pasteRows, watchKeystrokes } from "./editorKeys.mjs";
import { threadCpuMs, treeCpu } from "./processes.mjs";

const DELTAS = 5000;
const MESSAGES = 200;
const ROWS = 1000;
const KEYS = 40;
const KEY = "sk-bench-panel";
const PIECES = ["Obsah ", "obdélníku ", "je ", "součin ", "jeho ", "stran, ", "tedy ", "a·b.\n"];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const quantile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(p * s.length))];
};
const median = (xs) => quantile(xs, 0.5);
const fixed = (x, d = 2) => x.toFixed(d).padStart(7);
async function inPage(app, body, ...args) {
  const r = await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     window.__quilletAssistant().then(async (m) => (async (...args) => { ${body} })(...args))
       .then((value) => done({ value }), (e) => done({ failed: String(e && e.stack || e) }));`,
    ...args,
  );
  if ("failed" in r) throw new Error(r.failed);
  return r.value;
}

// A conversation of earlier turns: questions, answers of a few hundred
// characters, some with reasoning and an applied or pending proposal.
const SEED = `
  const words = "Vypočítej obsah obdélníku o stranách a doplň chybějící číslo do rámečku podle vzoru".split(" ");
  const text = (n, k) => Array.from({ length: n }, (_, i) => words[(i * 7 + k) % words.length]).join(" ") + ".";
  const out = [];
  for (let i = 0; i < ${MESSAGES}; i++) {
    const m = { id: "m-seed-" + i, role: i % 2 ? "assistant" : "user", text: text(i % 2 ? 60 + (i % 5) * 20 : 12, i), createdAt: Date.now() };
    if (i % 2) {
      m.model = "fake-chat"; m.usage = { inputTokens: 1800 + i, outputTokens: 240 }; m.durationMs = 4200;
      if (i % 6 === 1) m.reasoning = text(80, i);
      if (i % 4 === 3) {
        m.proposal = { kind: "rows", summary: "Úprava " + i, operations: [
          { op: "replace", index: 0, count: 1, rows: [{ type: "text", data: text(8, i) }], targets: [{ id: "gone", data: text(8, i + 1) }] },
          { op: "insert", index: 2, rows: [{ type: "text", data: text(6, i) }, { type: "latex", data: "\\\\frac{1}{2}" }] },
        ] };
        m.proposalState = i % 8 === 3 ? "applied" : "pending";
      }
    } else m.attached = { rows: true, selection: 0, image: false, outline: false };
    out.push(m);
  }
  m.assistantSession.messages.value = out;`;

const fake = await startFakeProvider();
let app = await startApp();

/** The web process: its main thread is the page's main thread. */
const webProcess = () => descendantsOf(app.driver.pid).find((p) => processName(p).startsWith("WebKitWebProc"));

/** Seeds the conversation, streams one reply and resolves with the page's figures once it has ended. */
async function streamReply() {
  await inPage(app, SEED);
  await app.waitFor(`return document.querySelectorAll(".assistant__msg").length === ${MESSAGES}`);
  fake.reset();
  fake.reply({
    chunks: [
      ...Array.from({ length: DELTAS }, (_, i) => sse({ choices: [{ delta: { content: PIECES[i % PIECES.length] } }] })),
      sse({ choices: [{ delta: {}, finish_reason: "stop" }] }),
      "data: [DONE]\n\n",
    ],
    gapMs: 1,
  });
  await app.executeAsync(`const done = arguments[0];
    window.__quilletAssistant().then((m) => {
      const s = m.assistantSession;
      const live = { events: 0, frames: [], done: false, startedAt: performance.now(), endedAt: 0 };
      window.__live = live;
      const stop = s.messages.subscribe(() => live.events++);
      let last = 0;
      const frame = (t) => {
        if (last) live.frames.push(t - last);
        last = t;
        if (!live.done) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      s.send("live", { rows: false }).then(() => {
        live.endedAt = performance.now();
        live.done = true;
        stop();
      });
      done(true);
    });`);
}

try {
  // The custom provider points at the fake; its key goes to the keyring. A
  // restart lets the panel find the provider configured.
  await app.waitFor("return typeof window.__quilletAssistant === 'function'");
  await inPage(
    app,
    `const host = m.createDesktopAssistantHost();
     await host.setApiKey("custom", args[0]);
     await host.saveSettings({ chatProvider: "custom", chatModel: "fake-chat", effort: "medium", baseUrl: { custom: args[1] } });`,
    KEY,
    fake.url + "/v1",
  );
  app = await app.restart();
  await app.waitFor("return typeof window.__quilletAssistant === 'function'");

  // A document to type into.
  const words = "Když se žák učí číst Braillovo písmo musí nejdříve poznat všech šest bodů úloha".split(" ");
  const rows = Array.from({ length: ROWS }, (_, i) => ({
    type: "text",
    data: Array.from({ length: 4 + (i % 4) }, (_, k) => words[(i + k * 5) % words.length]).join(" ") + ".",
  }));
  await pasteRows(app, rows);

  await app.waitFor(`return document.querySelector('[role="tab"][aria-label="Assistant"]') !== null`);
  await app.execute(`if (!document.querySelector(".assistant")) document.querySelector('[role="tab"][aria-label="Assistant"]').click();`);
  await app.waitFor(`return document.querySelector(".assistant__input") && !document.querySelector(".assistant__input").disabled`, { timeout: 20000 });

  // ---- 1. main-thread time per event ------------------------------------------------
  const pid = webProcess();
  if (!pid) throw new Error("no web process found");
  await inPage(app, SEED);
  await sleep(2000);
  const runs = [];
  for (let run = 0; run < 3; run++) {
    const wall0 = Date.now();
    const main0 = threadCpuMs(pid);
    const all0 = treeCpu(pid).ms;
    await streamReply();
    await app.waitFor(`return window.__live.done`, { timeout: 300000, interval: 200 });
    const wall = Date.now() - wall0;
    const main = threadCpuMs(pid) - main0;
    const all = treeCpu(pid).ms - all0;
    // The same stretch of idle time, for what the thread does anyway.
    const idle0 = threadCpuMs(pid);
    const idleAll0 = treeCpu(pid).ms;
    await sleep(wall);
    const idle = threadCpuMs(pid) - idle0;
    const idleAll = treeCpu(pid).ms - idleAll0;
    const live = await app.execute(`return { events: window.__live.events, frames: window.__live.frames, ms: window.__live.endedAt - window.__live.startedAt }`);
    const reply = await inPage(app, `const last = m.assistantSession.messages.peek().at(-1); return { chars: last.text.length, error: last.error ?? null };`);
    if (reply.error) throw new Error(`the reply failed: ${reply.error}`);
    runs.push({ wall, main, all, idle, idleAll, live, reply });
  }

  console.log(`conversation: ${MESSAGES} messages shown; each reply ${DELTAS} deltas (${runs[0].reply.chars} characters) from the fake provider`);
  console.log("");
  console.log("1. main-thread time per event (web process main thread CPU, less idle)     goal < 2 ms");
  console.log("run  stream_s  events  main_cpu_ms  idle_cpu_ms  main_ms/event  process_ms/event  frame_median/p95/max_ms");
  for (const [i, r] of runs.entries()) {
    const f = r.live.frames;
    console.log(
      `${String(i + 1).padEnd(5)}${(r.wall / 1000).toFixed(1).padStart(8)}  ${String(r.live.events).padStart(6)}  ${fixed(r.main, 0).padStart(11)}  ${fixed(r.idle, 0).padStart(11)}  ${fixed((r.main - r.idle) / r.live.events, 3).padStart(13)}  ${fixed((r.all - r.idleAll) / r.live.events, 3).padStart(16)}  ${median(f).toFixed(0)}/${quantile(f, 0.95).toFixed(0)}/${Math.max(...f).toFixed(0)}`,
    );
  }

  // ---- 2. typing while a reply streams ------------------------------------------------
  await watchKeystrokes(app, ROWS / 2, 500);

  const latencies = [];
  for (const streaming of [false, true]) {
    await app.execute("window.__lat = []");
    if (streaming) {
      await streamReply();
      await app.waitFor(`return window.__live.events > 50`, { timeout: 20000 });
    }
    for (let i = 0; i < KEYS; i++) {
      await focusedKeys(app, "abcdefghij"[i % 10]);
      await app.waitFor(`return window.__lat.length === ${i + 1}`, { timeout: 10000 });
      await sleep(streaming ? 100 : 200);
    }
    const during = streaming ? await app.execute(`return !window.__live.done`) : null;
    if (streaming) await app.waitFor(`return window.__live.done`, { timeout: 300000, interval: 200 });
    latencies.push({ streaming, during, lat: await app.execute("return window.__lat") });
  }
  console.log("");
  console.log(`2. keystroke to painted braille in a ${ROWS}-row document                    goal < 16 ms`);
  console.log("while                      keys  median_ms  p95_ms  max_ms");
  for (const { streaming, during, lat } of latencies) {
    const label = streaming ? `a reply streams${during ? "" : " (it ended first!)"}` : "idle";
    console.log(`${label.padEnd(27)}${String(lat.length).padStart(4)}  ${fixed(median(lat), 1).padStart(9)}  ${fixed(quantile(lat, 0.95), 1).padStart(6)}  ${fixed(Math.max(...lat), 1).padStart(6)}`);
  }
} finally {
  await inPage(app, `await m.createDesktopAssistantHost().setApiKey("custom", null);`).catch(() => {});
  await app.quit().catch(() => {});
  await fake.close();
}
