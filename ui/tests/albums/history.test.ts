// The local album history on the shared store: setup equality, reuse, the 40-entry index,
// deletion and the album's draft, migration of unscoped keys, and the signed-out refusal.
import { beforeEach, describe, expect, it } from "vitest";
import {
  completeHistoryEntry,
  createHistoryEntry,
  deleteHistoryEntry,
  discardGeneratingEntry,
  findReusableEntry,
  listHistory,
  type NewHistoryEntry,
} from "../../src/albums/history";
import type { AlbumSetup } from "../../src/albums/session";
import { defaultSetup, parsePreset, sameSetup } from "../../src/albums/setup/setupRules";
import { relativeTime } from "../../src/albums/screens/relativeTime";
import { setAlbumHistoryUser } from "../../src/service/albumHistoryUser";
import type { GeneratedAlbum } from "../../src/service/endpoints/albums";
import { installFakeHost, type FakeHost } from "../support/fakeHost";

const setup = defaultSetup("12x12");
const result = (tag: string, ids = ["p1", "p2"]): GeneratedAlbum => ({
  album: { title: tag, cover: { photo_id: ids[0] }, spreads: [{ key: "s1", left: { layout: "one", slots: [] }, right: { layout: "one", slots: [] } }] },
  photos: ids.map((id) => ({ id, storage_key: `k/${id}`, file_name: `${id}.jpg` })),
});
const fields = (over: Partial<NewHistoryEntry> = {}): NewHistoryEntry => ({
  bookingId: "b1",
  albumId: "a1",
  clientName: "Ada",
  bookingTitle: "Ada & Ben",
  setup,
  selectedPhotoIds: ["p1", "p2"],
  pickerPhotos: [],
  ...over,
});

let host: FakeHost;
let emitted: string[];
beforeEach(() => {
  host = installFakeHost();
  emitted = [];
  host.handlers["shell:event.emit"] = (a) => void emitted.push(String(a.event));
  setAlbumHistoryUser("u1");
});

const keys = () => [...host.store.keys()].sort();

describe("setup equality", () => {
  const custom = (w: number, h: number, over: Partial<AlbumSetup> = {}): AlbumSetup => ({
    ...defaultSetup("custom"),
    customWidthIn: w,
    customHeightIn: h,
    ...over,
  });
  it.each([
    ["same preset, stale custom fields ignored", { ...setup, customWidthIn: 3 }, setup, true],
    ["custom within 0.01 inch", custom(10, 8), custom(10.009, 7.991), true],
    ["custom just over 0.01 inch apart", custom(10, 8), custom(10.011, 8), false],
    ["preset against the same custom size", setup, custom(12, 12), false],
    ["different page count", setup, { ...setup, maxPages: 22 }, false],
    ["different file type", setup, { ...setup, fileType: "selection" }, false],
    ["style and target do not matter", setup, { ...setup, style: "modern", photoCount: 40 }, true],
  ] as const)("%s", (_, a, b, same) => {
    expect(sameSetup(a, b)).toBe(same);
    expect(sameSetup(b, a)).toBe(same);
  });

  it.each(["12", "x12", "12x0", "axb", "12x-1", "1x2x3"])("refuses preset %s", (p) => {
    expect(() => parsePreset(p)).toThrow(`Invalid album preset: ${p}`);
  });
  it("expands a preset", () => expect(parsePreset("11x14")).toEqual({ widthIn: 11, heightIn: 14 }));
});

describe("album history", () => {
  it("keeps the index newest first with counts, title and cover, and announces each change", async () => {
    const first = await createHistoryEntry(fields({ status: "generating", generationMessage: "Starting album design…" }), 1000);
    expect((await listHistory())[0]).toMatchObject({
      id: first.id,
      status: "generating",
      albumTitle: "Ada & Ben",
      photoCount: 2,
      spreadCount: 0,
      albumSizeLabel: "12×12″",
      coverFileName: "photo.jpg",
    });
    await completeHistoryEntry(first.id, result("A", ["p2", "p3", "p4"]));
    const [line] = await listHistory();
    expect(line).toMatchObject({ status: "ready", spreadCount: 1, coverStorageKey: "k/p2", coverFileName: "p2.jpg" });
    expect(line?.generationMessage).toBeUndefined();
    expect(line).not.toHaveProperty("setup");
    expect(line).not.toHaveProperty("generateResponse");
    expect(emitted).toEqual(["album-history-changed", "album-history-changed"]);
    expect((await createHistoryEntry(fields({ bookingTitle: "", clientName: "" }))).albumTitle).toBe("New album");
  });

  it("evicts the oldest entry and its record when the 41st arrives", async () => {
    const made = [];
    for (let i = 0; i < 41; i++) made.push(await createHistoryEntry(fields({ albumId: `a${i}` }), 10_000 - i * 10));
    const oldest = made[40]!;
    const index = await listHistory();
    expect(index).toHaveLength(40);
    expect(index.map((e) => e.id)).not.toContain(oldest.id);
    expect(host.store.has(`album_history__u1__${oldest.id}`)).toBe(false);
    expect(host.store.has(`album_history__u1__${made[39]!.id}`)).toBe(true);
  });

  it("discards only entries that are still generating", async () => {
    const going = await createHistoryEntry(fields({ status: "generating" }));
    const done = await createHistoryEntry(fields({ albumId: "a2" }));
    await discardGeneratingEntry(going.id);
    await discardGeneratingEntry(done.id);
    expect((await listHistory()).map((e) => e.id)).toEqual([done.id]);
  });

  describe("deleting keeps the album's draft on its newest result", () => {
    const draftKey = "album_draft__u1__a1";
    const twoEntries = async () => {
      const older = await createHistoryEntry(fields({ generateResponse: result("old") }), 1000);
      const newer = await createHistoryEntry(fields({ generateResponse: result("new") }), 2000);
      host.store.set(draftKey, { ...result("new"), savedAt: 2000 });
      return { older, newer };
    };
    it("the only entry of an album takes the draft with it", async () => {
      const only = await createHistoryEntry(fields({ generateResponse: result("x") }));
      const other = await createHistoryEntry(fields({ albumId: "a2" }));
      host.store.set(draftKey, { ...result("x"), savedAt: 1 });
      host.store.set("album_draft__u1__a2", { ...result("y"), savedAt: 1 });
      await deleteHistoryEntry(only.id);
      expect(host.store.has(draftKey)).toBe(false);
      expect(host.store.has("album_draft__u1__a2")).toBe(true);
      expect((await listHistory()).map((e) => e.id)).toEqual([other.id]);
    });
    it("deleting the newest makes the next newest's result the draft", async () => {
      const { newer } = await twoEntries();
      await deleteHistoryEntry(newer.id);
      expect(host.store.get(draftKey)).toMatchObject({ album: { title: "old" } });
    });
    it("deleting an older one leaves the draft alone", async () => {
      const { older } = await twoEntries();
      await deleteHistoryEntry(older.id);
      expect(host.store.get(draftKey)).toMatchObject({ album: { title: "new" }, savedAt: 2000 });
    });
  });

  it("refuses to write without a signed-in user and lists nothing", async () => {
    setAlbumHistoryUser(null);
    await expect(createHistoryEntry(fields())).rejects.toThrow("Sign in required to save album history");
    await expect(deleteHistoryEntry("x")).rejects.toThrow("Sign in required to save album history");
    expect(await listHistory()).toEqual([]);
  });
});

describe("reusable history", () => {
  const query = { bookingId: "b1", albumId: "a1", setup, selectedPhotoIds: ["p2", "p1"], selectionFromHistory: false };
  it.each([
    ["the newest finished entry with the same setup and selection", [fields({ generateResponse: result("r") })], {}, "r"],
    [
      "a selection restored from history matches any selection",
      [fields({ generateResponse: result("r") })],
      { selectedPhotoIds: ["p9"], selectionFromHistory: true },
      "r",
    ],
    ["another selection", [fields({ generateResponse: result("r") })], { selectedPhotoIds: ["p1"] }, null],
    ["another setup", [fields({ generateResponse: result("r") })], { setup: { ...setup, maxPages: 30 } }, null],
    ["no result yet", [fields()], {}, null],
    ["only the newest counts", [fields({ generateResponse: result("old") }), fields({ generateResponse: result("new"), selectedPhotoIds: ["p3"] })], {}, null],
    ["a generating entry is passed over", [fields({ generateResponse: result("r") }), fields({ status: "generating" })], {}, "r"],
    ["another album of the booking", [fields({ albumId: "a2", generateResponse: result("r") })], {}, null],
    ["an album without an id matches by booking", [fields({ albumId: undefined, generateResponse: result("r") })], { albumId: undefined }, "r"],
    [
      "ids fall back to the document's selection",
      [
        fields({
          selectedPhotoIds: [],
          generateResponse: result("r", ["p7"]),
          document: { title: "t", album: {}, photos: [], selectedPhotoIds: ["p1", "p2"] },
        }),
      ],
      {},
      "r",
    ],
    ["ids fall back to the generated photos", [fields({ selectedPhotoIds: [], generateResponse: result("r", ["p1", "p2"]) })], {}, "r"],
  ] as const)("%s", async (_, entries, over, expected) => {
    let t = 1000;
    for (const e of entries) await createHistoryEntry(e, (t += 1000));
    const found = await findReusableEntry({ ...query, ...over });
    expect(found?.generateResponse?.album.title ?? null).toBe(expected);
  });
});

describe("migration of unscoped history", () => {
  const legacyEntry = { id: "h1", bookingId: "b1", albumId: "a1", albumTitle: "Old", savedAt: 5, photoCount: 1, spreadCount: 1, albumSizeLabel: "10×10″" };
  it("moves the unscoped index and records under the user and turns stray drafts into entries", async () => {
    host.store.set("album_history_index", [legacyEntry]);
    host.store.set("album_history_h1", { ...legacyEntry, setup, selectedPhotoIds: ["p1"], pickerPhotos: [] });
    host.store.set("album_draft_b9", {
      ...result("stray", ["p5"]),
      album: {
        ...result("stray", ["p5"]).album,
        album_size: { preset: "custom", width_in: 10, height_in: 8, orientation: "landscape" },
        page_budget: { max_pages: 30, used_pages: 4 },
      },
      savedAt: 7,
    });
    host.store.set("album_draft_b1", { ...result("b1 draft"), savedAt: 6 });
    host.store.set("album_history__u2__zz", { id: "zz" });
    host.store.set("album_history_index__u2", [{ id: "zz", bookingId: "b7", savedAt: 1 }]);

    const index = await listHistory();
    expect(index.map((e) => [e.bookingId, e.savedAt])).toEqual([
      ["b9", 7],
      ["b1", 5],
    ]);
    expect(keys()).toEqual(
      [
        "album_draft__u1__b1",
        "album_history__u1__h1",
        `album_history__u1__${index[0]!.id}`,
        "album_history__u2__zz",
        "album_history_index__u1",
        "album_history_index__u2",
      ].sort(),
    );
    const stray = host.store.get(`album_history__u1__${index[0]!.id}`);
    expect(stray).toMatchObject({
      status: "ready",
      setup: { preset: "custom", customWidthIn: 10, customHeightIn: 8, maxPages: 30, fileType: "edited" },
      selectedPhotoIds: ["p5"],
      pickerPhotos: [{ photo_id: "p5", storage_key: "k/p5", analysis_status: "ready", file_type: "edited" }],
      generateResponse: { album: { title: "stray" } },
    });
    expect(
      await findReusableEntry({ bookingId: "b9", setup: (stray as { setup: AlbumSetup }).setup, selectedPhotoIds: ["p5"], selectionFromHistory: false }),
    ).not.toBeNull();
  });

  it("leaves unscoped history alone once the user has an index", async () => {
    await createHistoryEntry(fields());
    host.store.set("album_history_index", [legacyEntry]);
    host.store.set("album_history_h1", legacyEntry);
    expect((await listHistory()).map((e) => e.id)).not.toContain("h1");
    expect(host.store.has("album_history_h1")).toBe(true);
  });
});

describe("relative times", () => {
  const now = new Date(2026, 5, 15, 12, 0, 0);
  it.each([
    [0, "Just now"],
    [44_000, "Just now"],
    [45_000, "1m ago"],
    [59 * 60_000, "59m ago"],
    [3_600_000, "1h ago"],
    [23.9 * 3_600_000, "23h ago"],
    [24 * 3_600_000, "Jun 14"],
    [200 * 24 * 3_600_000, "Nov 27, 2025"],
  ])("%i ms ago reads %s", (ago, text) => expect(relativeTime(new Date(now.getTime() - ago), now)).toBe(text));
});
