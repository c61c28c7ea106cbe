import { describe, expect, it, vi } from "vitest";
import type { DecodedImage, EncodedImage } from "./images";
import { ImportSession, newImportId, type PageImageOps } from "./session";

// Bitmaps stand in as plain objects. The fake keeps the decoded images not yet
// released (`live`): the test's own, those decoded from a page and those turned.
function fakeOps() {
  const live = new Set<DecodedImage>();
  const revoked: string[] = [];
  const letGo: EncodedImage[] = [];
  let thumbs = 0;
  const decoded = (width: number, height: number) => {
    const image = { bitmap: {} as ImageBitmap, width, height } as DecodedImage;
    live.add(image);
    return image;
  };
  const ops: PageImageOps = {
    makeThumbnail: async () => `blob:thumb-${++thumbs}`,
    thumbnailUrl: () => `blob:thumb-${++thumbs}`,
    encodePage: async (image) => {
      if ("bitmap" in image) live.delete(image);
      return { bytes: Uint8Array.of(image.width, image.height), mime: "image/png", width: image.width, height: image.height };
    },
    decodePage: async (image) => decoded(image.width, image.height),
    rotateImageQuarter: async (image) => {
      live.delete(image);
      return decoded(image.height, image.width);
    },
    releaseImage: (image) => live.delete(image),
    revokeUrl: (url) => revoked.push(url),
    letGo: (images) => letGo.push(...images),
  };
  return { ops, live, revoked, letGo, decoded };
}

async function sessionWithPages(count: number, width = 300, height = 200) {
  const fake = fakeOps();
  const session = new ImportSession(fake.ops);
  const pages = [];
  for (let i = 0; i < count; i++) pages.push(await session.addPage(`Page ${i + 1}`, fake.decoded(width, height)));
  return { session, pages, ...fake };
}

const names = (session: ImportSession) => session.pages.value.map((p) => p.name);

describe("import session pages", () => {
  it("keeps each page encoded with its thumbnail, no bitmap, and selects the first", async () => {
    const { session, pages, live } = await sessionWithPages(2);
    expect(names(session)).toEqual(["Page 1", "Page 2"]);
    expect(pages.map((p) => p.thumbUrl)).toEqual(["blob:thumb-1", "blob:thumb-2"]);
    expect(pages[0].image).toEqual({ bytes: Uint8Array.of(300, 200), mime: "image/png", width: 300, height: 200 });
    expect(live.size).toBe(0);
    expect(session.selectedPage.value).toBe(pages[0]);
  });

  it.each([
    ["the middle page selects the one that followed", 1, "Page 3"],
    ["the last page selects the new last", 2, "Page 2"],
  ])("removing %s", async (_name, index, selected) => {
    const { session, pages, revoked } = await sessionWithPages(3);
    session.selectPage(pages[index].id);
    session.addTask(pages[index].id);
    session.removePage(pages[index].id);
    expect(session.selectedPage.value?.name).toBe(selected);
    expect(session.selectedTaskId.value).toBeNull();
    expect(revoked).toEqual([pages[index].thumbUrl]);
  });

  it("removing the only page leaves no selection; an unknown id changes nothing", async () => {
    const { session, pages } = await sessionWithPages(1);
    session.removePage("page-none");
    expect(session.pages.value).toHaveLength(1);
    session.removePage(pages[0].id);
    expect(session.selectedPageId.value).toBeNull();
  });

  it.each([
    [99, ["Page 2", "Page 3", "Page 1"]],
    [-5, ["Page 1", "Page 2", "Page 3"]],
    [1, ["Page 2", "Page 1", "Page 3"]],
  ])("moving the first page to %i", async (index, order) => {
    const { session, pages } = await sessionWithPages(3);
    session.movePage(pages[0].id, index);
    expect(names(session)).toEqual(order);
  });

  it("closing revokes every thumbnail, lets the pages' bytes go and discards the pages", async () => {
    const { session, pages, revoked, letGo } = await sessionWithPages(3);
    session.show();
    session.setBusy("Loading…");
    session.close();
    expect(revoked).toEqual(pages.map((p) => p.thumbUrl));
    expect(letGo).toEqual(pages.map((p) => p.image));
    expect([session.open.value, session.pages.value, session.selectedPageId.value, session.busy.value]).toEqual([
      false,
      [],
      null,
      null,
    ]);
  });

  it.each([
    ["its thumbnail", "makeThumbnail", []],
    ["its encoding", "encodePage", ["blob:thumb-1"]],
  ] as const)("a page whose %s fails is not added and its bitmap is released", async (_name, step, revokedAfter) => {
    const { session, ops, live, revoked, decoded } = await sessionWithPages(0);
    ops[step] = async () => {
      throw new Error("Could not encode image");
    };
    await expect(session.addPage("Broken", decoded(10, 10))).rejects.toThrow("Could not encode image");
    expect(session.pages.value).toEqual([]);
    expect(live.size).toBe(step === "makeThumbnail" ? 0 : 1); // a failed encoding has released it itself
    expect(revoked).toEqual(revokedAfter);
  });
});

describe("turning a page", () => {
  it.each<[90 | -90 | 180, [number, number], number[]]>([
    [-90, [200, 300], [20, 260, 40, 30]],
    [90, [200, 300], [140, 10, 40, 30]],
    [180, [300, 200], [260, 140, 30, 40]],
  ])("by %i turns the image and its tasks", async (degrees, size, rect) => {
    const { session, pages, live, revoked } = await sessionWithPages(1);
    const task = session.addTask(pages[0].id, [10, 20, 30, 40])!;
    session.selectTask(task.id);
    await session.rotatePage(pages[0].id, degrees);
    const page = session.pages.value[0];
    expect([page.image.width, page.image.height]).toEqual(size);
    expect(page.tasks.map((t) => [t.id, t.name, t.rect])).toEqual([[task.id, task.name, rect]]);
    expect([page.id, session.selectedPageId.value, session.selectedTaskId.value]).toEqual([pages[0].id, pages[0].id, task.id]);
    expect(live.size).toBe(0);
    expect(revoked).toEqual([pages[0].thumbUrl]);
    expect(page.thumbUrl).not.toBe(pages[0].thumbUrl);
  });

  it("turns asked at once take their turn: two quarter turns make a half turn", async () => {
    const { session, pages } = await sessionWithPages(1);
    session.addTask(pages[0].id, [10, 20, 30, 40]);
    await Promise.all([session.rotatePage(pages[0].id, 90), session.rotatePage(pages[0].id, 90)]);
    const page = session.pages.value[0];
    expect([page.image.width, page.image.height, page.tasks[0].rect]).toEqual([300, 200, [260, 140, 30, 40]]);
  });

  it("a half turn failing halfway leaves the page as it was and releases what it decoded", async () => {
    const { session, pages, ops, live } = await sessionWithPages(1);
    session.addTask(pages[0].id, [10, 20, 30, 40]);
    const turn = ops.rotateImageQuarter;
    let calls = 0;
    ops.rotateImageQuarter = async (image, degrees) => {
      if (++calls === 2) throw new Error("Canvas not available");
      return turn(image, degrees);
    };
    await expect(session.rotatePage(pages[0].id, 180)).rejects.toThrow("Canvas not available");
    const page = session.pages.value[0];
    expect([page.image, page.tasks[0].rect]).toEqual([pages[0].image, [10, 20, 30, 40]]);
    expect(live.size).toBe(0);
  });

  it("a page removed during the turn revokes the thumbnail the turn made", async () => {
    const { session, pages, ops, live, revoked } = await sessionWithPages(1);
    const decode = ops.decodePage;
    let decoding!: () => void;
    ops.decodePage = (image) => new Promise((resolve) => (decoding = () => resolve(decode(image))));
    const turning = session.rotatePage(pages[0].id, 90);
    await vi.waitFor(() => expect(decoding).toBeDefined());
    session.removePage(pages[0].id);
    decoding();
    await turning;
    expect(session.pages.value).toEqual([]);
    expect(live.size).toBe(0);
    expect(revoked).toEqual([pages[0].thumbUrl, "blob:thumb-2"]);
  });
});

describe("tasks", () => {
  it("are named by count, get the default rectangle and become selected", async () => {
    const { session, pages } = await sessionWithPages(1, 3000, 2000);
    const first = session.addTask(pages[0].id)!;
    const second = session.addTask(pages[0].id, [-10, -10, 5, 5])!;
    expect([first.name, first.rect, second.rect]).toEqual(["Task 1", [1000, 667, 1000, 667], [0, 0, 20, 20]]);
    expect(session.selectedTaskId.value).toBe(second.id);
    session.removeTask(pages[0].id, first.id);
    expect(session.selectedTaskId.value).toBe(second.id);
    expect(session.addTask(pages[0].id)!.name).toBe("Task 2");
    expect(session.taskCount.value).toBe(2);
    expect(session.addTask("page-none")).toBeNull();
  });

  it("update, move and remove", async () => {
    const { session, pages } = await sessionWithPages(1);
    const id = pages[0].id;
    const [a, b, c] = [1, 2, 3].map(() => session.addTask(id)!);
    session.updateTask(id, a.id, { name: "  Exercise 1 ", archetypeId: "plain-text", rect: [290, 0, 50, 50] });
    session.updateTask(id, b.id, { name: "   " });
    const task = () => session.pages.value[0].tasks.find((t) => t.id === a.id)!;
    expect([task().name, task().archetypeId, task().rect]).toEqual(["Exercise 1", "plain-text", [250, 0, 50, 50]]);
    session.updateTask(id, a.id, { archetypeId: "" });
    expect("archetypeId" in task()).toBe(false);
    expect(session.pages.value[0].tasks[1].name).toBe("Task 2");

    const order = () => session.pages.value[0].tasks.map((t) => t.id);
    session.moveTask(id, a.id, -1);
    expect(order()).toEqual([a.id, b.id, c.id]);
    session.moveTask(id, a.id, 1);
    expect(order()).toEqual([b.id, a.id, c.id]);
    session.moveTask(id, c.id, -2);
    expect(order()).toEqual([c.id, a.id, b.id]);

    session.selectTask(c.id);
    session.removeTask(id, c.id);
    expect([order(), session.selectedTaskId.value]).toEqual([[a.id, b.id], null]);
  });

  it("ids share one counter and differ in it within a millisecond", () => {
    const [page, task] = [newImportId("page"), newImportId("task")];
    const counter = (id: string) => parseInt(id.split("-")[2], 36);
    expect(page).toMatch(/^page-[0-9a-z]+-[0-9a-z]+$/);
    expect(counter(task)).toBe(counter(page) + 1);
  });
});
