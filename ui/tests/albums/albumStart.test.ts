// Starting an album from the picker against a local service: reuse of a saved album, the
// generating entry's fate on failure and cancellation, and the blank album.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startAlbumGeneration, startBlankAlbum, type AlbumStart } from "../../src/albums/generation/albumStart";
import { completeHistoryEntry, createHistoryEntry, listHistory, openHistoryEntry } from "../../src/albums/history";
import { defaultSetup } from "../../src/albums/setup/setupRules";
import { setAlbumHistoryUser } from "../../src/service/albumHistoryUser";
import type { FakeHost } from "../support/fakeHost";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

const base = "/bookings/b1/albums/a1";
const album = { title: "Ada", cover: { photo_id: "p1" }, spreads: [] };
const photos = [
  { id: "p1", storage_key: "k/1" },
  { id: "p2", storage_key: "k/2" },
];
const start: AlbumStart = {
  bookingId: "b1",
  albumId: "a1",
  clientName: "Ada",
  bookingTitle: "Wedding",
  setup: defaultSetup("10x10"),
  selectedPhotoIds: ["p1", "p2"],
  pickerPhotos: [
    { photo_id: "p1", file_name: "1.jpg", storage_key: "k/1", file_type: "edited", analysis_status: "ready" },
    { photo_id: "p2", file_name: "2.jpg", storage_key: "k/2", file_type: "edited", analysis_status: "ready" },
  ],
  selectionFromHistory: false,
};

describe("starting an album", { timeout: 30_000 }, () => {
  let service: LocalService;
  let host: FakeHost;
  let notes: string[];
  let windows: Record<string, unknown>[];
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    host = signInAgainst(service);
    setAlbumHistoryUser("u1");
    notes = [];
    windows = [];
    host.handlers["shell:window.labels"] = () => ["main"];
    host.handlers["shell:window.create"] = (a) => void windows.push(a);
    host.handlers["shell:event.emit"] = () => null;
    service.routes.set(`GET ${base}/photos?file_type=edited`, () => ({ status: 200, body: { photos: start.pickerPhotos } }));
    service.routes.set(`POST ${base}/generate`, () => ({ status: 200, body: { job_id: "j1" } }));
  });

  const run = (s: AlbumStart = start, signal = new AbortController().signal) =>
    startAlbumGeneration(s, { signal, onProgress: () => {}, onWarnings: () => {}, notify: (t) => void notes.push(t) });
  const session = () => host.store.get(`album_editor_session_${/sessionId=(.+)$/.exec(String(windows[0]?.url))?.[1]}`) as Record<string, unknown>;

  it.each([
    ["a failed job", { status: "failed", error: "Not enough photos" }, ["Not enough photos"]],
    ["a job cancelled on the service", { status: "failed", error: "Job cancelled" }, []],
  ])("%s discards the generating entry", async (_, job, said) => {
    service.routes.set(`GET ${base}/generate/jobs/j1`, () => ({ status: 200, body: job }));
    expect(await run()).toBe("stopped");
    expect(notes).toEqual(said);
    expect(await listHistory()).toEqual([]);
    expect(windows).toEqual([]);
  });

  it("asks the service for the setup's size, pages, target and itinerary opening", async () => {
    service.routes.set(`GET ${base}/generate/jobs/j1`, () => ({ status: 200, body: { status: "failed", error: "stop here" } }));
    const setup = { ...defaultSetup("8x10"), maxPages: 30, photoCount: 40, storyRecipe: "itinerary" as const, openingSpreads: 2 };
    await run({ ...start, setup });
    expect(service.calls.filter((c) => c.path === `${base}/generate`).map((c) => JSON.parse(c.body) as unknown)).toEqual([
      {
        selected_photo_ids: ["p1", "p2"],
        max_pages: 30,
        album_size: { preset: "8x10", width_in: 8, height_in: 10, orientation: "portrait" },
        options: { prefer_spreads: true, include_cover: true, style: "classic", story_recipe: "itinerary", opening_spreads: 2 },
        photo_count: 40,
        wait_for_analysis: false,
        async: true,
      },
    ]);
  });

  it("a local cancel discards the entry without a word", async () => {
    service.routes.set(`GET ${base}/generate/jobs/j1`, () => ({ status: 200, body: { status: "running" } }));
    const controller = new AbortController();
    const going = run(start, controller.signal);
    await expect.poll(async () => (await listHistory()).map((e) => e.status)).toEqual(["generating"]);
    controller.abort();
    expect(await going).toBe("stopped");
    expect(notes).toEqual([]);
    expect(await listHistory()).toEqual([]);
  });

  it("an editor window that cannot open discards the entry and says why", async () => {
    service.routes.set(`GET ${base}/generate/jobs/j1`, () => ({ status: 200, body: { status: "completed", album, photos } }));
    host.handlers["shell:window.create"] = () => {
      throw "no display";
    };
    expect(await run()).toBe("stopped");
    expect(notes).toEqual(["no display"]);
    expect(await listHistory()).toEqual([]);
  });

  it("reopens a saved album of the same setup and selection instead of generating", async () => {
    const saved = await createHistoryEntry({ ...start });
    await completeHistoryEntry(saved.id, { album, photos });
    expect(await run({ ...start, selectedPhotoIds: ["p2", "p1"] })).toBe("reopened");
    expect(service.calls.some((c) => c.path.endsWith("/generate"))).toBe(false);
    expect(session()).toMatchObject({ historyId: saved.id, generateResponse: { album }, initialCanvasView: "edit" });
    expect(windows[0]).toMatchObject({ title: "Album — Ada" });
  });

  it("reopening an entry carries the spread to focus, and a missing entry opens nothing", async () => {
    const saved = await createHistoryEntry({ ...start, clientName: undefined });
    await completeHistoryEntry(saved.id, { album, photos });
    const focusTarget = { albumId: "a1", spreadKey: "s2", openFeedback: true };
    expect(await openHistoryEntry(saved.id, { focusTarget })).toBe(true);
    expect(session()).toMatchObject({ historyId: saved.id, focusTarget, document: { title: "Ada", selectedPhotoIds: ["p1", "p2"] } });
    expect(windows[0]).toMatchObject({ title: "Album — Wedding" });
    expect(await openHistoryEntry("missing")).toBe(false);
    expect(windows).toHaveLength(1);
  });

  it.each([
    ["an album still generating", true, "Album is already generating — see Your albums"],
    ["a restored selection with nothing saved", false, "Could not open saved album"],
  ])("%s is not started again", async (_, generating, said) => {
    if (generating) await createHistoryEntry({ ...start, status: "generating" });
    expect(await run({ ...start, selectionFromHistory: true })).toBe("stopped");
    expect(notes).toEqual([said]);
    expect(windows).toEqual([]);
    expect(service.calls.some((c) => c.path.endsWith("/generate"))).toBe(false);
  });

  it("a blank album opens for editing with covers only, recorded as ready, its draft saved", async () => {
    let put: unknown = null;
    service.routes.set(`PUT ${base}`, (c) => {
      put = JSON.parse(c.body);
      return { status: 200, body: {} };
    });
    expect(await startBlankAlbum({ ...start, selectedPhotoIds: ["p2"] }, (t) => void notes.push(t))).toBe(true);
    expect(notes).toEqual(["Blank album open — drag photos onto ＋ in the timeline to add spreads"]);
    expect(session()).toMatchObject({
      initialCanvasView: "edit",
      document: { title: "Wedding", selectedPhotoIds: ["p2"], photos: [{ id: "p2", storage_key: "k/2" }], album: { spreads: [], cover: {}, back_cover: {} } },
    });
    expect(await listHistory()).toMatchObject([{ status: "ready", photoCount: 1, spreadCount: 0, coverStorageKey: "k/2" }]);
    await expect.poll(() => put).toMatchObject({ album: { spreads: [], album_size: { width_in: 10, height_in: 10 } } });
    expect(host.store.get("album_draft__u1__a1")).toMatchObject({ album: { spreads: [] } });
  });

  it("a blank album that cannot open says so", async () => {
    host.handlers["shell:window.create"] = () => {
      throw "no display";
    };
    expect(await startBlankAlbum(start, (t) => void notes.push(t))).toBe(false);
    expect(notes).toEqual(["Couldn't start a blank album"]);
  });
});
