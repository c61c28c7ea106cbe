// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setBridge } from "../framework";
import type { AssistantHost, ChatRequest, ChatResult, OcrEngine, ProviderClient, ProviderEvent } from "../host";
import { AssistantOcrEngine, NO_VISION_PROVIDER, OCR_INSTRUCTION } from "./assistantOcr";
import { OcrManager } from "./ocrManager";
import { HostScanner } from "./scanner";
import { TesseractEngine } from "./tesseract";

type Call = [string, Record<string, unknown> | undefined];
let calls: Call[];
let answers: Record<string, unknown>;

// A stand-in for the native side at the bridge: records the commands, answers from a table.
beforeEach(() => {
  localStorage.clear();
  calls = [];
  answers = {
    "plugin:path|resolve_directory": "/run/user/1000/quillet",
    "plugin:path|join": (args: { paths: string[] }) => args.paths.join("/"),
  };
  setBridge({
    post: async ({ cmd, args }) => {
      calls.push([cmd, args]);
      const answer = answers[cmd];
      if (answer instanceof Error) return { error: answer.message };
      return { ok: typeof answer === "function" ? answer(args) : (answer ?? null) };
    },
    setEventSink: () => {},
  });
});
afterEach(() => {
  setBridge(undefined);
  vi.useRealTimers();
});
const call = (cmd: string) => calls.find((c) => c[0] === cmd);
const settle = () => new Promise((r) => setTimeout(r, 0));

function engine(id: string, available: boolean | Error): OcrEngine {
  return {
    id,
    name: id,
    isAvailable: () => (available instanceof Error ? Promise.reject(available) : Promise.resolve(available)),
    recognize: async () => ({ text: id }),
  };
}

describe("OCR manager", () => {
  it.each<[string, string | null, [string, string]]>([
    ["nothing stored", null, ["tesseract", "ces"]],
    ["not JSON", "{engineId", ["tesseract", "ces"]],
    ["an engine id that is a number", '{"engineId":5,"lang":"deu"}', ["tesseract", "deu"]],
    ["both fields", '{"engineId":"assistant","lang":"slk"}', ["assistant", "slk"]],
  ])("starts from %s", (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem("braille-ocr", stored);
    const manager = new OcrManager();
    expect([manager.engineId.value, manager.lang.value]).toEqual(expected);
  });

  it("a chosen engine the list lacks gives way to the first, without storing that", () => {
    localStorage.setItem("braille-ocr", '{"engineId":"gone","lang":"ces"}');
    const manager = new OcrManager();
    expect(manager.engine).toBeNull();
    manager.setEngines([engine("tesseract", true), engine("assistant", true)]);
    expect([manager.engineId.value, manager.engine?.id]).toEqual(["tesseract", "tesseract"]);
    expect(localStorage.getItem("braille-ocr")).toBe('{"engineId":"gone","lang":"ces"}');
    manager.setEngine("assistant");
    expect(JSON.parse(localStorage.getItem("braille-ocr")!)).toEqual({ engineId: "assistant", lang: "ces" });
  });

  it.each([
    ["  deu ", "deu"],
    ["   ", "ces"],
  ])("setLang(%j) stores %j", (lang, stored) => {
    const manager = new OcrManager();
    manager.setLang(lang);
    expect(manager.lang.value).toBe(stored);
    expect(JSON.parse(localStorage.getItem("braille-ocr")!).lang).toBe(stored);
  });

  it.each<[string, OcrEngine[], string | null]>([
    ["the chosen engine when available", [engine("a", true), engine("b", true)], "b"],
    ["a later engine when the chosen is not", [engine("a", false), engine("b", false), engine("c", true)], "c"],
    ["an earlier engine when the chosen is not", [engine("a", true), engine("b", false)], "a"],
    ["none when nothing is available", [engine("a", false), engine("b", false)], null],
    ["none for an empty list", [], null],
    // a failing availability test counts as unavailable, never as a failure of the run
    ["past engines whose test fails", [engine("a", new Error("boom")), engine("b", new Error("x")), engine("c", true)], "c"],
    ["none when every test fails", [engine("b", new Error("Command tesseract_available not allowed by ACL"))], null],
  ])("resolveEngine answers %s", async (_name, engines, expected) => {
    const manager = new OcrManager();
    manager.setEngines(engines);
    manager.setEngine("b");
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect((await manager.resolveEngine())?.id ?? null).toBe(expected);
    expect(manager.engineId.value).toBe("b");
  });
});

describe("Tesseract engine", () => {
  const tesseract = new TesseractEngine();
  const png = { bytes: new Uint8Array([0x89, 0x50, 0x4e, 0x47]), mime: "image/png" };

  it.each([
    ["image/jpeg", ".jpg"],
    ["image/png", ".png"],
    ["image/webp", ".png"],
    ["image/JPEG", ".png"],
  ])("writes a %s image under braille_ocr_<ms>%s and hands it to ocr_tesseract", async (mime, extension) => {
    answers.ocr_tesseract = { text: "Příliš\n\f" };
    const result = await tesseract.recognize({ bytes: png.bytes, mime }, { lang: "slk+eng" });
    expect(result).toEqual({ text: "Příliš\n\f" });
    const written = call("plugin:fs|write_file")![1]!;
    expect(written.path).toMatch(new RegExp(`^/run/user/1000/quillet/braille_ocr_\\d+\\${extension}$`));
    expect(written.data).toEqual(png.bytes);
    expect(call("ocr_tesseract")![1]).toEqual({ exePath: "tesseract", imagePath: written.path, lang: "slk+eng" });
    expect(calls.map((c) => c[0])).not.toContain("remove_temp_file");
  });

  it("two recognitions in one millisecond write different files", async () => {
    vi.useFakeTimers({ now: 1734000000000, toFake: ["Date"] });
    answers.ocr_tesseract = { text: "" };
    await Promise.all([tesseract.recognize(png, { lang: "ces" }), tesseract.recognize(png, { lang: "ces" })]);
    const paths = calls.filter((c) => c[0] === "ocr_tesseract").map((c) => c[1]!.imagePath);
    expect(new Set(paths).size).toBe(2);
  });

  it.each([
    ["tesseract_failed: Failed loading language 'xyz'", "Tesseract failed: Failed loading language 'xyz'"],
    [
      "tesseract_start_failed: /opt/t — No such file or directory (os error 2)",
      "Could not start Tesseract (/opt/t — No such file or directory (os error 2)). Check the program path in Settings.",
    ],
    ["OCR input must be a temp file", "OCR input must be a temp file"],
    [
      "tesseract_refused: /bin/sh",
      "The program “/bin/sh” was not chosen for Tesseract, so it is not started. Choose the Tesseract program in Settings.",
    ],
  ])("a failure %j reaches the user as %j", async (failure, message) => {
    answers.ocr_tesseract = new Error(failure);
    await expect(tesseract.recognize(png, { lang: "ces" })).rejects.toThrow(message);
  });

  it("a failed write of the image reads as a message", async () => {
    answers["plugin:fs|write_file"] = new Error("No space left on device (os error 28)");
    await expect(tesseract.recognize(png, { lang: "ces" })).rejects.toThrow(
      "Could not write the image for recognition: No space left on device (os error 28)",
    );
    expect(calls.map((c) => c[0])).not.toContain("ocr_tesseract");
  });

  it("keeps its program path in its own setting: Tesseract by its name unless one is set", async () => {
    expect(tesseract.getExecutablePath()).toBe("tesseract");
    tesseract.setExecutablePath("  /opt/tesseract/bin/tesseract ");
    expect(JSON.parse(localStorage.getItem("braille-ocr-tesseract")!)).toEqual({ exePath: "/opt/tesseract/bin/tesseract" });
    answers.tesseract_available = true;
    expect(await tesseract.isAvailable()).toBe(true);
    expect(call("tesseract_available")![1]).toEqual({ exePath: "/opt/tesseract/bin/tesseract" });
    tesseract.setExecutablePath("   ");
    expect(tesseract.getExecutablePath()).toBe("tesseract");
  });

  it("has the host choose the program in its dialog and keeps the path exactly as answered", async () => {
    answers["plugin:ocr|choose_tesseract"] = "/opt/ocr/tesseract 5 ";
    expect(await tesseract.chooseExecutablePath()).toBe("/opt/ocr/tesseract 5 ");
    expect(call("plugin:ocr|choose_tesseract")![1]).toEqual({
      title: "Choose the Tesseract program",
      acceptLabel: "Choose",
      cancelLabel: "Cancel",
    });
    expect(tesseract.getExecutablePath()).toBe("/opt/ocr/tesseract 5 ");
    // Cancelled: nothing changes.
    answers["plugin:ocr|choose_tesseract"] = null;
    expect(await tesseract.chooseExecutablePath()).toBeNull();
    expect(tesseract.getExecutablePath()).toBe("/opt/ocr/tesseract 5 ");
    answers["plugin:ocr|choose_tesseract"] = new Error("tesseract_not_program: /etc/hosts");
    await expect(tesseract.chooseExecutablePath()).rejects.toThrow("“/etc/hosts” is not a program that can be started.");
  });

  it("an availability call the bridge refuses rejects with the bridge's text", async () => {
    answers.tesseract_available = new Error("Command tesseract_available not allowed by ACL");
    await expect(tesseract.isAvailable()).rejects.toBe("Command tesseract_available not allowed by ACL");
  });
});

describe("host scanner", () => {
  const scanner = new HostScanner();
  const page = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2]);

  it("reads the scanned page and then removes its file", async () => {
    answers.scan_image = { path: "/run/user/1000/quillet/braille_scan_1.img.png", mime: "image/png" };
    answers["plugin:fs|read_file"] = page;
    expect(await scanner.scan()).toEqual({ bytes: page, mime: "image/png" });
    await settle();
    expect(calls.map((c) => c[0]).filter((c) => !c.startsWith("plugin:path"))).toEqual([
      "scan_image",
      "plugin:fs|read_file",
      "remove_temp_file",
    ]);
    expect(call("remove_temp_file")![1]).toEqual({ path: "/run/user/1000/quillet/braille_scan_1.img.png" });
  });

  it("a cancelled scan answers null and removes nothing", async () => {
    answers.scan_image = null;
    expect(await scanner.scan()).toBeNull();
    expect(calls.map((c) => c[0])).toEqual(["scan_image"]);
  });

  it("an unreadable page still has its file removed, then rejects with the read failure", async () => {
    answers.scan_image = { path: "/run/user/1000/quillet/braille_scan_1.img.png", mime: "image/png" };
    answers["plugin:fs|read_file"] = new Error("No such file or directory (os error 2)");
    answers.remove_temp_file = new Error("Not a temp file");
    await expect(scanner.scan()).rejects.toThrow("Could not read the scanned page: No such file or directory (os error 2)");
    await settle();
    expect(call("remove_temp_file")).toBeTruthy();
  });

  it.each([
    ["scan_failed: scanimage: no SANE devices found", "Scanning failed: scanimage: no SANE devices found"],
    ["scan_no_file: ", "The scanner returned no file"],
  ])("a failed scan %j reads %j", async (failure, message) => {
    answers.scan_image = new Error(failure);
    await expect(scanner.scan()).rejects.toThrow(message);
  });
});

describe("AI vision engine", () => {
  function host(provider: ProviderClient | null): AssistantHost {
    return { getVisionProvider: async () => provider } as unknown as AssistantHost;
  }
  function provider(events: ProviderEvent[], result: Partial<ChatResult>, requests: ChatRequest[] = []): ProviderClient {
    return {
      name: "Test · vision",
      capabilities: { vision: true, tools: false, reasoning: false },
      stream: async (request, onEvent) => {
        requests.push(request);
        events.forEach(onEvent);
        return { text: "", toolCalls: [], finishReason: "stop", model: "m", ...result };
      },
    };
  }
  const image = { bytes: new Uint8Array([1, 2, 3]), mime: "image/jpeg" };

  it("asks the vision model with the image and the instruction, and answers its text untouched", async () => {
    const requests: ChatRequest[] = [];
    const ocr = new AssistantOcrEngine(host(provider([], { text: "  Řádek\n" }, requests)));
    expect(await ocr.isAvailable()).toBe(true);
    expect(await ocr.recognize(image, { lang: "ces" })).toEqual({ text: "  Řádek\n" });
    expect(requests).toEqual([
      {
        system: "You are an OCR engine.",
        messages: [
          {
            role: "user",
            parts: [
              { type: "image", mime: "image/jpeg", data: image.bytes },
              { type: "text", text: `${OCR_INSTRUCTION} Language: ces.` },
            ],
          },
        ],
        maxTokens: 8000,
      },
    ]);
  });

  it("without a vision provider it is unavailable and sends nothing", async () => {
    const ocr = new AssistantOcrEngine(host(null));
    expect(await ocr.isAvailable()).toBe(false);
    await expect(ocr.recognize(image, { lang: "ces" })).rejects.toThrow(NO_VISION_PROVIDER);
  });

  // A failed request must not read as "OCR found no text".
  it.each<[string, ProviderEvent[], Partial<ChatResult>, string]>([
    ["an error event", [{ type: "error", message: "HTTP 401: invalid key" }], { finishReason: "error" }, "HTTP 401: invalid key"],
    ["an error without an event", [], { finishReason: "error" }, "The AI vision request failed."],
    ["a refusal", [], { finishReason: "refusal", text: "I can't help" }, "The model refused to answer."],
    ["a refusal with an event", [{ type: "error", message: "Blocked: SAFETY" }], { finishReason: "refusal" }, "Blocked: SAFETY"],
  ])("rejects after %s", async (_name, events, result, message) => {
    const ocr = new AssistantOcrEngine(host(provider(events, result)));
    await expect(ocr.recognize(image, { lang: "ces" })).rejects.toThrow(message);
  });
});
