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
