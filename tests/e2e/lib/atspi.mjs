// The accessibility bus as a screen reader reads it (tests/e2e/lib/atspi.py).
//
//   startApp({ env: ACCESSIBLE })          the app with its accessibility bridge on
//   startApp(accessibleDesktop())          the same on a desktop whose accessibility
//                                          is turned on, as a screen reader user's is
//   await accessibleTree(app)              the app's tree: { role, name, description,
//                                          states, attributes, text, children }
//   findAccessible(tree, pred)             the nodes of a tree for which pred holds
//   const bus = await listenAccessibility(app, ["object:children-changed", …])
//       bus.events                         what arrived: { type, source, detail1,
//                                          detail2, data }
//       await bus.waitFor(pred, what, timeout)  the first event for which pred holds
//       bus.clear()                        forget what arrived so far
//       await bus.stop()
//
// The web view's objects live in its own process, so events are taken from the
// app and every process under it.
import { execFile, spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { descendantsOf, makeDirs } from "./app.mjs";

const script = join(import.meta.dirname, "atspi.py");
// Debian's python has pyatspi; another python on the PATH may not.
const python = "/usr/bin/python3";

export const ACCESSIBLE = { NO_AT_BRIDGE: "0" };

/**
 * Options for startApp: the desktop's accessibility setting turned on for this
 * app alone (its own settings file, not the user's).
 */
export function accessibleDesktop() {
  const dirs = makeDirs();
  const folder = join(dirs.config, "glib-2.0", "settings");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "keyfile"), "[org/gnome/desktop/interface]\ntoolkit-accessibility=true\n");
  return { dirs, env: { ...ACCESSIBLE, GSETTINGS_BACKEND: "keyfile" } };
}

function appPids(app) {
  const pid = typeof app === "number" ? app : app.pid();
  return [pid, ...descendantsOf(pid)].map(String);
}

export function accessibleTree(app) {
  return new Promise((resolve, reject) => {
    execFile(python, [script, "tree", ...appPids(app)], { maxBuffer: 256 << 20, timeout: 120000 }, (err, out, errOut) => {
      if (err) return reject(new Error(`${err.message}\n${errOut}`));
      const apps = JSON.parse(out);
      if (!apps.length) return reject(new Error("the app is not on the accessibility bus"));
      resolve(apps[0]);
    });
  });
}

export function findAccessible(node, pred, out = []) {
  if (!node) return out;
  if (pred(node)) out.push(node);
  for (const child of node.children ?? []) findAccessible(child, pred, out);
  return out;
}

export async function listenAccessibility(app, eventTypes) {
  const child = spawn(python, [script, "listen", ...appPids(app), "--", ...eventTypes], { stdio: ["ignore", "pipe", "pipe"] });
  const events = [];
  let waiters = [];
  let buffered = "";
  let errText = "";
  let ready;
  const isReady = new Promise((resolve, reject) => {
    ready = resolve;
    child.once("exit", (code) => reject(new Error(`the listener ended (${code}): ${errText}`)));
  });
  child.stderr.on("data", (d) => (errText += d));
  child.stdout.on("data", (d) => {
    buffered += d;
    let nl;
    while ((nl = buffered.indexOf("\n")) >= 0) {
      const line = buffered.slice(0, nl);
      buffered = buffered.slice(nl + 1);
      if (!line.trim()) continue;
      const event = JSON.parse(line);
      if (event.ready) {
        ready();
        continue;
      }
      events.push(event);
      waiters = waiters.filter((w) => !w(event));
    }
  });
  await isReady;
  return {
    events,
    clear() {
      events.length = 0;
    },
    waitFor(pred, what = "an accessibility event", timeout = 15000) {
      const seen = events.find(pred);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          waiters = waiters.filter((w) => w !== check);
          reject(new Error(`timed out waiting for ${what}; saw:\n${events.map((e) => JSON.stringify(e)).join("\n")}`));
        }, timeout);
        const check = (event) => {
          if (!pred(event)) return false;
          clearTimeout(timer);
          resolve(event);
          return true;
        };
        waiters.push(check);
      });
    },
    async stop() {
      if (child.exitCode !== null) return;
      const gone = new Promise((r) => child.once("exit", r));
      child.kill("SIGTERM");
      await gone;
    },
  };
}
