import { afterEach, describe, expect, it, vi } from "vitest";
import { deliverEvent, invoke, listen, setBridge, unwrapReply, type HostBridge } from "./core";
import * as dialog from "./dialog";
import * as fs from "./fs";
import * as path from "./path";
import { runCloseHandler } from "./window";

type Call = { cmd: string; args: Record<string, unknown> };

// A host stand-in: answers by command name, records every call.
function fakeHost(answer: (call: Call) => unknown) {
  const calls: Call[] = [];
  let sink: ((event: string, payload: unknown) => void) | undefined;
  const bridge: HostBridge = {
    post: async (m) => {
      calls.push(m);
      return answer(m);
    },
    setEventSink: (fn) => (sink = fn),
  };
  setBridge(bridge);
  return { calls, emit: (event: string, payload: unknown) => sink?.(event, payload) };
}

afterEach(() => setBridge(undefined));

describe("invoke", () => {
  it("resolves with the answer and rejects with the bare failure text", async () => {
    fakeHost(({ cmd }) => (cmd === "good" ? { ok: [1, "a"] } : { error: "Command bad not found" }));
    await expect(invoke("good")).resolves.toEqual([1, "a"]);
    await expect(invoke("bad")).rejects.toBe("Command bad not found");
  });

  it("turns a transport failure into a text as well", async () => {
    setBridge({ post: () => Promise.reject(new Error("request refused")), setEventSink: () => {} });
    await expect(invoke("x")).rejects.toBe("request refused");
  });

  it("rejects without a bridge instead of throwing synchronously", async () => {
    await expect(invoke("x")).rejects.toBe("The native bridge is not available");
  });

  it.each([
    [{ ok: null }, null],
    [{ ok: false }, false],
  ])("keeps falsy answers %j", (reply, value) => {
    expect(unwrapReply(reply)).toBe(value);
  });

  it.each([[null], ["text"], [{}]])("calls %j malformed", (reply) => {
    expect(() => unwrapReply(reply)).toThrow();
  });
});

describe("events", () => {
  it("registers with the host, delivers only matching events and stops after unlisten", async () => {
    const host = fakeHost(() => ({ ok: null }));
    const seen: unknown[] = [];
    const stop = await listen<string>("quillet://close-requested", (e) => seen.push(e.payload));
    const other = vi.fn();
    await listen("other", other);
    host.emit("quillet://close-requested", "first");
    await stop();
    deliverEvent("quillet://close-requested", "second");
    expect(seen).toEqual(["first"]);
    expect(other).not.toHaveBeenCalled();
    const listenCall = host.calls.find((c) => c.cmd === "plugin:event|listen");
    const unlistenCall = host.calls.find((c) => c.cmd === "plugin:event|unlisten");
    expect(unlistenCall?.args).toEqual({ event: "quillet://close-requested", eventId: listenCall?.args.handler });
  });

  it("forgets the handler when the host refuses to listen", async () => {
    fakeHost(({ cmd }) => (cmd === "plugin:event|listen" ? { error: "Command plugin:event|listen not allowed by ACL" } : { ok: null }));
    const handler = vi.fn();
    await expect(listen("e", handler)).rejects.toMatch(/not allowed/);
    deliverEvent("e", 1);
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("command wrappers", () => {
  it("send the keys and arguments the host expects", async () => {
    const host = fakeHost(() => ({ ok: null }));
    const bytes = new Uint8Array([0, 255]);
    await fs.writeFile("/t/a.bin", bytes);
    await fs.readFile("/t/a.bin");
    await path.tempDir();
    await path.join("/t", "b.png");
    await dialog.open({ multiple: true, filters: [{ name: "Books", extensions: ["qbk"] }] });
    await dialog.message("Discard changes?", { title: "Quillet", buttons: "OkCancel" });
    expect(host.calls).toEqual([
      { cmd: "plugin:fs|write_file", args: { path: "/t/a.bin", data: bytes } },
      { cmd: "plugin:fs|read_file", args: { path: "/t/a.bin" } },
      { cmd: "plugin:path|resolve_directory", args: { directory: "temp" } },
      { cmd: "plugin:path|join", args: { paths: ["/t", "b.png"] } },
      { cmd: "plugin:dialog|open", args: { multiple: true, filters: [{ name: "Books", extensions: ["qbk"] }] } },
      { cmd: "plugin:dialog|message", args: { message: "Discard changes?", title: "Quillet", buttons: "OkCancel" } },
    ]);
  });
});

describe("close request", () => {
  it.each([
    ["closes when the handler lets it", () => {}, true],
    ["stays open when the handler prevents it", (e: { preventDefault(): void }) => e.preventDefault(), false],
    ["stays open when the handler fails", () => Promise.reject(new Error("boom")), false],
  ])("%s", async (_name, handler, closed) => {
    const close = vi.fn(async () => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(runCloseHandler(handler, close)).resolves.toBe(closed);
    expect(close).toHaveBeenCalledTimes(closed ? 1 : 0);
  });
});

describe("byte channel", () => {
  it("carries byte arguments and byte answers when the host offers it", async () => {
    const posted: string[] = [];
    const sent: string[] = [];
    setBridge({
      post: async (m) => (posted.push(m.cmd), { ok: null }),
      send: async (m) => (sent.push(m.cmd), { ok: new Uint8Array([7]) }),
      setEventSink: () => {},
    });
    await fs.writeFile("/t/a", new Uint8Array([1]));
    await expect(fs.readFile("/t/a")).resolves.toEqual(new Uint8Array([7]));
    await path.tempDir();
    expect(sent).toEqual(["plugin:fs|write_file", "plugin:fs|read_file"]);
    expect(posted).toEqual(["plugin:path|resolve_directory"]);
  });
});
