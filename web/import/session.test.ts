import { describe, expect, it } from "vitest";
import type { DecodedImage } from "./images";
import { ImportSession, newImportId, type PageImageOps } from "./session";

// Bitmaps stand in as plain objects; the fake records what was released and revoked.
function fakeOps() {
  const released: DecodedImage[] = [];
  const revoked: string[] = [];
  let thumbs = 0;
  const ops: PageImageOps = {
    makeThumbnail: async () => `blob:thumb-${++thumbs}`,
    rotateImageQuarter: async (image) => {
      released.push(image);
      return image2(image.height, image.width);
    },
    releaseImage: (image) => released.push(image),
    revokeUrl: (url) => revoked.push(url),
  };
  return { ops, released, revoked };
}

const image2 = (width: number, height: number) => ({ bitmap: {} as ImageBitmap, width, height }) as DecodedImage;

async function sessionWithPages(count: number, width = 300, height = 200) {
  const fake = fakeOps();
  const session = new ImportSession(fake.ops);
  const pages = [];
  for (let i = 0; i < count; i++) pages.push(await session.addPage(`Page ${i + 1}`, image2(width, height)));
  return { session, pages, ...fake };
}

const names = (session: ImportSession) => session.pages.value.map((p) => p.name);

describe("import session pages", () => {
  it("adds pages with thumbnails and selects the first", async () => {
    const { session, pages } = await sessionWithPages(2);
    expect(names(session)).toEqual(["Page 1", "Page 2"]);
    expect(pages.map((p) => p.thumbUrl)).toEqual(["blob:thumb-1", "blob:thumb-2"]);
    expect(session.selectedPage.value).toBe(pages[0]);
  });

  it.each([
    ["the middle page selects the one that followed", 1, "Page 3"],
    ["the last page selects the new last", 2, "Page 2"],
  ])("removing %s", async (_name, index, selected) => {
    const { session, pages, released, revoked } = await sessionWithPages(3);
    session.selectPage(pages[index].id);
    session.addTask(pages[index].id);
    session.removePage(pages[index].id);
    expect(session.selectedPage.value?.name).toBe(selected);
    expect(session.selectedTaskId.value).toBeNull();
    expect(released).toEqual([pages[index].image]);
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

  it("closing releases every page and discards them", async () => {
    const { session, pages, released, revoked } = await sessionWithPages(3);
    session.show();
    session.setBusy("Loading…");
    session.close();
    expect(released).toEqual(pages.map((p) => p.image));
    expect(revoked).toEqual(pages.map((p) => p.thumbUrl));
    expect([session.open.value, session.pages.value, session.selectedPageId.value, session.busy.value]).toEqual([
      false,
      [],
      null,
      null,
    ]);
  });

  it("a page whose thumbnail fails is not added and its bitmap is released", async () => {
    const { session, ops, released } = await sessionWithPages(0);
    ops.makeThumbnail = async () => {
      throw new Error("Could not encode image");
    };
    const image = image2(10, 10);
    await expect(session.addPage("Broken", image)).rejects.toThrow("Could not encode image");
    expect(session.pages.value).toEqual([]);
    expect(released).toEqual([image]);
  });
});

describe("turning a page", () => {
  it.each<[90 | -90 | 180, [number, number], number[]]>([
    [-90, [200, 300], [20, 260, 40, 30]],
    [90, [200, 300], [140, 10, 40, 30]],
    [180, [300, 200], [260, 140, 30, 40]],
  ])("by %i turns the image and its tasks", async (degrees, size, rect) => {
    const { session, pages, released, revoked } = await sessionWithPages(1);
    const task = session.addTask(pages[0].id, [10, 20, 30, 40])!;
    session.selectTask(task.id);
    await session.rotatePage(pages[0].id, degrees);
    const page = session.pages.value[0];
    expect([page.image.width, page.image.height]).toEqual(size);
    expect(page.tasks.map((t) => [t.id, t.name, t.rect])).toEqual([[task.id, task.name, rect]]);
    expect([page.id, session.selectedPageId.value, session.selectedTaskId.value]).toEqual([pages[0].id, pages[0].id, task.id]);
    expect(released[0]).toBe(pages[0].image);
    expect(released).toHaveLength(degrees === 180 ? 2 : 1);
    expect(revoked).toEqual([pages[0].thumbUrl]);
    expect(page.thumbUrl).not.toBe(pages[0].thumbUrl);
  });

  it("a half turn failing halfway keeps the quarter turn made, never a released bitmap", async () => {
    const { session, pages, ops } = await sessionWithPages(1);
    session.addTask(pages[0].id, [10, 20, 30, 40]);
    const turn = ops.rotateImageQuarter;
    let calls = 0;
    ops.rotateImageQuarter = async (image, degrees) => {
      if (++calls === 2) throw new Error("Canvas not available");
      return turn(image, degrees);
    };
    await expect(session.rotatePage(pages[0].id, 180)).rejects.toThrow("Canvas not available");
    const page = session.pages.value[0];
    expect([page.image.width, page.image.height, page.tasks[0].rect]).toEqual([200, 300, [140, 10, 40, 30]]);
  });

  it("a page removed during the turn releases what the turn made", async () => {
    const { session, pages, released, revoked } = await sessionWithPages(1);
    const turning = session.rotatePage(pages[0].id, 90);
    session.removePage(pages[0].id);
    await turning;
    expect(session.pages.value).toEqual([]);
    expect(released).toHaveLength(3); // the page's bitmap (twice: by the turn and by the removal) and the turned one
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
