// End-to-end harness: starts the real application under WebKitWebDriver and
// drives it over W3C WebDriver (a minimal client over fetch).
//
// Every test gets its own data: XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR (so also the private temporary folder "$TEMP") live in a fresh
// temporary directory, removed by quit() unless the app is restarted with it.
//
//   const app = await startApp({ dirs?, env? })
//                                           start build/quillet (or $QUILLET_BIN); `env`
//                                           adds to the app's environment (e.g. LANG)
//       app.dirs                            { root, data, config, cache, runtime }
//       app.tempDir                         the app's "$TEMP" ( <runtime>/quillet )
//   await app.execute(script, ...args)      run a function body in the page, sync
//   await app.executeAsync(script, ...args) run it async: the body calls
//                                           arguments[arguments.length - 1](value)
//   await app.invoke(cmd, args)             call a bridge command from the page;
//                                           resolves { ok: value } or { error: text };
//                                           byte answers come back as { bytes: [...] }
//   await app.waitFor(script, { timeout })  poll a sync script until it returns truthy
//   await app.findElement(css)              element id (waits up to 10 s)
//   await app.sendKeys(elementId, text)
//   await app.click(elementId)
//   await app.title()                       the document title
//   (the native window's title: app.invoke("plugin:window|title"))
//   await app.screenshot()                  PNG as a Buffer
//   app.log()                               what the driver and the app wrote to stderr
//   app.pid()                               the app's process id
//   app.pressCloseButton()                  the window manager's close request
//   withApp(fn, options)                    start, run fn(app), always quit
//   appWindows(app, name, {visibleOnly})    X11 window ids of the app by name
//   windowName(id), closeWindow(id)         a window's title; its close request
//   transientFor(id)                        the window a dialog belongs to, or null
//   const plain = await startPlainApp({ dirs?, env? })
//                                           the app without WebDriver, driven only
//                                           over X11 (WebKit turns down some page
//                                           calls under automation, window.print()
//                                           among them); plain.pid(), plain.log(),
//                                           await plain.exited(timeout) → exit code,
//                                           await plain.quit()
//   pollUntil(check, what, timeout)         poll a Node-side check
//                                           (WM_DELETE_WINDOW) to the main window
//   answerFileDialog(app, title, path)      type a full path into the native file
//                                           dialog of that title and accept it;
//                                           path null accepts what it proposes
//   await app.quit({ keepDirs })            end the session and the driver
//   const again = await app.restart()       quit and start with the same dirs
//
// QUILLET_E2E_LOG=1 passes the driver's and the app's stderr through.
// Timeouts are explicit everywhere; nothing sleeps for a fixed time when it can
// wait for a condition instead.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, chmodSync, existsSync, readFileSync, readdirSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../../..");
export const appBinary = process.env.QUILLET_BIN ?? join(repoRoot, "build/quillet");

export async function freePort() {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.unref();
    srv.on("error", rej);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
  });
}

export function makeDirs() {
  const root = mkdtempSync(join(tmpdir(), "quillet-e2e-"));
  const dirs = { root, data: join(root, "data"), config: join(root, "config"), cache: join(root, "cache"), runtime: join(root, "run") };
  for (const d of [dirs.data, dirs.config, dirs.cache, dirs.runtime]) mkdirSync(d, { recursive: true });
  chmodSync(dirs.runtime, 0o700);
  return dirs;
}

async function waitUntil(check, { timeout = 20000, interval = 50, what = "condition" } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const v = await check();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ""}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}

class App {
  constructor(driver, base, sessionId, dirs, log) {
    this.log = log;
    this.driver = driver;
    this.base = base;
    this.sessionId = sessionId;
    this.dirs = dirs;
    this.tempDir = join(dirs.runtime, "quillet");
  }

  async command(method, path, body) {
    const res = await fetch(`${this.base}/session/${this.sessionId}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(60000),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`WebDriver ${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
    return json.value;
  }

  execute(script, ...args) {
    return this.command("POST", "/execute/sync", { script, args });
  }

  executeAsync(script, ...args) {
    return this.command("POST", "/execute/async", { script, args });
  }

  invoke(cmd, args = {}) {
    return this.executeAsync(
      `const [cmd, args, done] = arguments;
       const toWire = (v) => v instanceof Uint8Array ? { bytes: Array.from(v) } : v;
       const fromWire = (v) => {
         if (v && typeof v === "object" && Array.isArray(v.__bytes)) return new Uint8Array(v.__bytes);
         if (v && typeof v === "object" && !Array.isArray(v)) {
           const o = {}; for (const k of Object.keys(v)) o[k] = fromWire(v[k]); return o;
         }
         return v;
       };
       window.__QUILLET_IPC__.post({ cmd, args: fromWire(args) })
         .then((r) => done("error" in r ? { error: r.error } : { ok: toWire(r.ok) }),
               (e) => done({ error: "rejected: " + String(e) }));`,
      cmd,
      args,
    );
  }

  waitFor(script, opts = {}) {
    return waitUntil(() => this.execute(script), { what: script, ...opts });
  }

  async findElement(css, { timeout = 10000 } = {}) {
    const el = await waitUntil(
      async () => {
        try {
          return await this.command("POST", "/element", { using: "css selector", value: css });
        } catch {
          return null;
        }
      },
      { timeout, what: `element ${css}` },
    );
    return Object.values(el)[0];
  }

  sendKeys(elementId, text) {
    return this.command("POST", `/element/${elementId}/value`, { text });
  }

  click(elementId) {
    return this.command("POST", `/element/${elementId}/click`, {});
  }

  title() {
    return this.command("GET", "/title");
  }

  async screenshot() {
    return Buffer.from(await this.command("GET", "/screenshot"), "base64");
  }

  pid() {
    return descendantsOf(this.driver.pid).find((p) => processName(p) === "quillet");
  }

  pressCloseButton() {
    for (const id of appWindows(this, "Quillet", { visibleOnly: true })) closeWindow(id);
  }

  async quit({ keepDirs = false } = {}) {
    const appPids = descendantsOf(this.driver.pid);
    try {
      await fetch(`${this.base}/session/${this.sessionId}`, { method: "DELETE", signal: AbortSignal.timeout(10000) });
    } catch {
      // the driver may already be gone
    }
    await stopDriver(this.driver);
    await waitForExit(appPids);
    // The web view's helper processes may still be writing as they go down.
    if (!keepDirs) {
      try {
        rmSync(this.dirs.root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
      } catch (e) {
        console.error(`could not remove ${this.dirs.root}: ${e.message}`);
      }
    }
  }

  async restart() {
    await this.quit({ keepDirs: true });
    return startApp({ dirs: this.dirs, env: this.env });
  }
}

// A window's close button is a WM_DELETE_WINDOW client message.
const SEND_DELETE = `
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit("no display")
w = int(sys.argv[1])
e = Event()
e.xclient.type = 33
e.xclient.window = w
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, w, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
`;

const TRANSIENT_FOR = `
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XGetTransientForHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit("no display")
owner = ctypes.c_ulong(0)
found = x.XGetTransientForHint(d, int(sys.argv[1]), ctypes.byref(owner))
print(owner.value if found else "")
x.XCloseDisplay(d)
`;

/** The X11 id (as text) of the window a dialog is transient for, or null. */
export function transientFor(id) {
  return execFileSync("python3", ["-c", TRANSIENT_FOR, id], { encoding: "utf8" }).trim() || null;
}

// X11 windows of this app, looked up by its process (other apps may share the display).
export function appWindows(app, name, { visibleOnly = false } = {}) {
  const args = ["search", "--all", ...(visibleOnly ? ["--onlyvisible"] : []), "--pid", String(app.pid()), "--name", name];
  try {
    return execFileSync("xdotool", args, { encoding: "utf8" }).split("\n").filter(Boolean);
  } catch {
    return []; // xdotool exits non-zero when nothing matches
  }
}

export function windowName(id) {
  return execFileSync("xdotool", ["getwindowname", id], { encoding: "utf8" }).trim();
}

/** Sends a window the window manager's close request. */
export function closeWindow(id) {
  execFileSync("python3", ["-c", SEND_DELETE, id]);
}

/** Polls `check` until it gives a truthy value, which it returns. */
export async function pollUntil(check, what, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const visibleWindow = (app, name) => appWindows(app, name, { visibleOnly: true })[0];

/** Answers the native file dialog titled `title` with a full path, or accepts its proposal. */
export async function answerFileDialog(app, title, path) {
  const id = await pollUntil(() => visibleWindow(app, `^${title}$`), `the ${title} dialog`);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  await new Promise((r) => setTimeout(r, 300));
  if (path !== null) {
    execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
    execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a"]);
    execFileSync("xdotool", ["type", "--delay", "20", path]);
  }
  execFileSync("xdotool", ["key", "Return"]);
  // A completion popup of the location field, or the question whether to replace
  // an existing file, may take the first Return.
  try {
    await pollUntil(() => !visibleWindow(app, `^${title}$`), `the ${title} dialog to close`, 3000);
  } catch {
    execFileSync("xdotool", ["key", "Return"]);
    await pollUntil(() => !visibleWindow(app, `^${title}$`), `the ${title} dialog to close`);
  }
}

/** Runs `fn` with a started app and always quits it. */
export async function withApp(fn, options) {
  const app = await startApp(options);
  try {
    return await fn(app);
  } finally {
    await app.quit();
  }
}

export function processName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
}

// Processes the driver started (the app), so quit() can wait for them to end.
function childrenOf(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`).flatMap((t) =>
      readFileSync(`/proc/${pid}/task/${t}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number),
    );
  } catch {
    return [];
  }
}

export function descendantsOf(pid) {
  const out = [];
  for (const child of childrenOf(pid)) out.push(child, ...descendantsOf(child));
  return out;
}

async function waitForExit(pids, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    const alive = pids.filter((p) => existsSync(`/proc/${p}`) && !readFileSync(`/proc/${p}/stat`, "utf8").includes(") Z "));
    if (alive.length === 0) return;
    if (Date.now() > end) {
      for (const p of alive) {
        try {
          process.kill(p, "SIGKILL");
        } catch {
          // already gone
        }
      }
      return;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function stopDriver(driver) {
  if (driver.exitCode !== null || driver.signalCode !== null) return;
  const gone = new Promise((r) => driver.once("exit", r));
  driver.kill("SIGTERM");
  const timer = setTimeout(() => driver.kill("SIGKILL"), 5000);
  await gone;
  clearTimeout(timer);
}

/** The app started directly, as a user starts it: no WebDriver, no automation. */
export async function startPlainApp({ dirs = makeDirs(), env: extraEnv = {} } = {}) {
  const env = {
    ...process.env,
    NO_AT_BRIDGE: "1",
    ...extraEnv,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
  };
  const child = spawn(appBinary, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  child.stderr.on("data", (d) => {
    log += d;
    if (process.env.QUILLET_E2E_LOG) process.stderr.write(d);
  });
  const exit = new Promise((resolve) => child.once("exit", (code, signal) => resolve(code ?? signal)));
  return {
    dirs,
    pid: () => child.pid,
    log: () => log,
    /** The exit code (or signal) once the app has ended; throws after `timeout` ms. */
    exited: (timeout = 10000) =>
      Promise.race([exit, new Promise((_, reject) => setTimeout(() => reject(new Error("the app did not end")), timeout).unref())]),
    async quit() {
      const helpers = descendantsOf(child.pid);
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
      await exit;
      clearTimeout(timer);
      await waitForExit(helpers);
      rmSync(dirs.root, { recursive: true, force: true });
    },
  };
}

export async function startApp({ dirs = makeDirs(), env: extraEnv = {} } = {}) {
  const port = await freePort();
  const env = {
    ...process.env,
    NO_AT_BRIDGE: "1", // no accessibility bus left running after each test
    ...extraEnv,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
  };
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=local"], { env, stdio: ["ignore", "ignore", "pipe"] });
  let driverLog = "";
  driver.stderr.on("data", (d) => {
    driverLog += d;
    if (process.env.QUILLET_E2E_LOG) process.stderr.write(d);
  });
  const base = `http://127.0.0.1:${port}`;
  try {
    await waitUntil(async () => (await fetch(`${base}/status`)).ok, { what: "WebKitWebDriver" });
    const res = await fetch(`${base}/session`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: appBinary, args: ["--automation"] } } },
      }),
      signal: AbortSignal.timeout(60000),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`new session failed: ${json.value?.message}`);
    const app = new App(driver, base, json.value.sessionId, dirs, () => driverLog);
    app.env = extraEnv;
    await app.waitFor("return document.readyState === 'complete' && !!window.__QUILLET_IPC__", { timeout: 20000 });
    // The framework's modules load on first use, as the page mounts; tests that
    // reach them through the automation loader must not race that load.
    await app.waitFor("return !!window.__quilletFramework", { timeout: 10000 }).catch(() => {});
    return app;
  } catch (e) {
    await stopDriver(driver);
    throw new Error(`${e.message}\n${driverLog}`);
  }
}
