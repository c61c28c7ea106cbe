// The web view's process parses what the user imports, so it runs in WebKit's
// sandbox (bubblewrap) wherever the machine allows; where it cannot, the app
// starts as before and says so once in its log. On a desktop whose
// accessibility is on it goes without: in WebKit's sandbox a screen reader
// started after the app would not hear the page.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { chmodSync, existsSync, readlinkSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  appBinary,
  appWindows,
  closeWindow,
  descendantsOf,
  makeDirs,
  pollUntil,
  processName,
  startApp,
  startPlainApp,
} from "./lib/app.mjs";
import { accessibleDesktop } from "./lib/atspi.mjs";

// The desktop's settings at their defaults (accessibility off), whatever the user's are.
const DEFAULT_DESKTOP = { GSETTINGS_BACKEND: "memory" };

const NO_SANDBOX = /the web view runs without its sandbox/g;

/** Whether bubblewrap can make the namespaces WebKit's sandbox asks for here. */
const sandboxWorks =
  spawnSync("/usr/bin/bwrap", ["--ro-bind", "/", "/", "--unshare-all", "--die-with-parent", "--", "/bin/true"]).status === 0;

const namespace = (pid, kind) => readlinkSync(`/proc/${pid}/ns/${kind}`);
const webProcesses = (pid) => descendantsOf(pid).filter((p) => processName(p) === "WebKitWebProces");

describe("WebKit's sandbox", { skip: !sandboxWorks && "bubblewrap cannot make namespaces on this machine" }, () => {
  let app;
  before(async () => {
    app = await startApp({ env: DEFAULT_DESKTOP });
  });
  after(async () => {
    await app?.quit();
  });

  test("the web view's process runs apart from the app, seeing none of the user's data", async () => {
    const web = await pollUntil(() => webProcesses(app.pid())[0], "the web view's process");
    assert.notEqual(namespace(web, "pid"), namespace(app.pid(), "pid"));
    assert.notEqual(namespace(web, "mnt"), namespace(app.pid(), "mnt"));
    // The user's files and the app's own (its storage, what it remembers) are not in its view of the disk.
    const mine = join(app.dirs.data, "quillet", "book.qbk");
    writeFileSync(mine, "a book");
    for (const path of [mine, process.env.HOME]) {
      assert.ok(existsSync(path), path);
      assert.equal(existsSync(`/proc/${web}/root${path}`), false, path);
    }
    assert.doesNotMatch(app.log(), NO_SANDBOX);
  });

  test("the app's module is readable inside it, and the page works", async () => {
    assert.equal(await app.execute("return typeof window.__quilletReleaseMemory"), "function");
    assert.equal(await app.execute("return window.__quilletReleaseMemory()"), true);
    assert.equal(await app.title(), "Untitled – Quillet");
    assert.deepEqual(await app.invoke("plugin:path|join", { paths: ["/a", "b"] }), { ok: "/a/b" });
  });
});

test("where the sandbox cannot run, the app starts as before and says so once", async () => {
  const dirs = makeDirs();
  const env = {
    ...process.env,
    NO_AT_BRIDGE: "1",
    ...DEFAULT_DESKTOP,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
  };
  let child;
  let app;
  if (sandboxWorks) {
    // A machine without user namespaces, for this app only: its bubblewrap fails as it does there.
    const failing = join(dirs.root, "bwrap");
    writeFileSync(failing, "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n");
    chmodSync(failing, 0o755);
    child = spawn("/usr/bin/bwrap", ["--dev-bind", "/", "/", "--ro-bind", failing, "/usr/bin/bwrap", "--", appBinary], {
      env,
      stdio: ["ignore", "ignore", "pipe"],
    });
    let log = "";
    child.stderr.on("data", (d) => (log += d));
    const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve(code ?? signal)));
    const pid = await pollUntil(() => descendantsOf(child.pid).find((p) => processName(p) === "quillet"), "the app");
    app = { pid: () => pid, log: () => log, exited: () => exited };
  } else {
    app = await startPlainApp({ dirs, env: DEFAULT_DESKTOP });
  }
  try {
    // The page ran: it names the window once the book is shown.
    const main = await pollUntil(() => appWindows(app, "^Untitled – Quillet$", { visibleOnly: true })[0], "the main window", 30000);
    assert.equal(app.log().match(NO_SANDBOX)?.length, 1, app.log());
    assert.match(app.log(), /the web view runs without its sandbox: \S/); // and why
    const web = webProcesses(app.pid())[0];
    assert.ok(web, "a web view process runs");
    assert.equal(namespace(web, "pid"), namespace(app.pid(), "pid"));
    closeWindow(main);
    assert.equal(await app.exited(15000), 0);
  } finally {
    if (child && child.exitCode === null) child.kill("SIGTERM");
    if (!child) await app.quit();
    rmSync(dirs.root, { recursive: true, force: true });
  }
});

test("on a desktop whose accessibility is on, the web view goes without the sandbox and says why once", async () => {
  const app = await startApp(accessibleDesktop());
  try {
    const web = await pollUntil(() => webProcesses(app.pid())[0], "the web view's process");
    assert.equal(namespace(web, "pid"), namespace(app.pid(), "pid"));
    assert.equal(app.log().match(NO_SANDBOX)?.length, 1, app.log());
    assert.match(app.log(), /the web view runs without its sandbox: the desktop's accessibility is on/);
    assert.equal(await app.title(), "Untitled – Quillet");
  } finally {
    await app.quit();
  }
});
