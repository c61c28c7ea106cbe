import { describe, expect, it } from "vitest";
import { dropPaint, paintLater, paintNow } from "./paintQueue";

const tick = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe("paint queue", () => {
  it("paints one waiting page a task, in order, and skips what was painted or dropped meanwhile", async () => {
    const done: string[] = [];
    const [a, b, c, d] = [{}, {}, {}, {}];
    paintLater(a, () => done.push("a"));
    paintLater(b, () => {
      done.push("b");
      throw new Error("broken page");
    });
    paintLater(c, () => done.push("c1"));
    paintLater(d, () => done.push("d"));
    // A newer picture for c replaces the waiting one; d is gone; b comes into view.
    paintLater(c, () => done.push("c2"));
    dropPaint(d);
    expect(() => paintNow(b)).toThrow("broken page");
    paintNow(b);
    expect(done).toEqual(["b"]);
    await tick();
    expect(done).toEqual(["b", "a"]);
    for (let i = 0; i < 3; i++) await tick();
    expect(done).toEqual(["b", "a", "c2"]);
  });
});

describe("paint queue, painting elsewhere", () => {
  const placement = (done: string[], name: string) => ({ put: () => done.push(`put ${name}`), discard: () => done.push(`discard ${name}`) });

  it("puts what comes back in place, paints in place when it cannot be done elsewhere, and lets go of what is stale", async () => {
    const done: string[] = [];
    const [a, b, c, d, e] = [{}, {}, {}, {}, {}];
    const answers = new Map<string, (p: ReturnType<typeof placement> | null) => void>();
    const remote = (name: string) => () => new Promise<ReturnType<typeof placement> | null>((resolve) => answers.set(name, resolve));
    paintLater(a, () => done.push("a here"), remote("a"));
    paintLater(b, () => done.push("b here"), () => null);
    paintLater(c, () => done.push("c here"), remote("c"));
    paintLater(d, () => done.push("d here"), remote("d"));
    paintLater(e, () => done.push("e here"), remote("e"));
    for (let i = 0; i < 6; i++) await tick();
    expect(done).toEqual(["b here"]);
    expect([...answers.keys()]).toEqual(["a", "c", "d", "e"]);
    // a comes back; c could not be painted there; d came into view first; e was replaced meanwhile.
    paintNow(d);
    paintLater(e, () => done.push("e2 here"));
    answers.get("a")!(placement(done, "a"));
    answers.get("c")!(null);
    answers.get("d")!(placement(done, "d"));
    answers.get("e")!(placement(done, "e"));
    for (let i = 0; i < 3; i++) await tick();
    expect(done).toEqual(["b here", "d here", "put a", "c here", "discard d", "discard e", "e2 here"]);
  });
});
