// The album editor window against a local service: opening from the hand-over record, focus
// requests, the client's feedback, publishing, versions, the itinerary, the review and the
// quality watch.
import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { EditorSession } from "../../src/albums/session";
import type { AlbumRecord, AlbumSpread, Proofing } from "../../src/service/endpoints/albums";
import { dataCache } from "../../src/service/cache";
import AlbumEditorWindow from "../../src/shell/windows/AlbumEditorWindow";
import { ToastHost } from "../../src/shell/Toast";
import type { FakeHost } from "../support/fakeHost";
import { signInAgainst, startLocalService, type Answer, type LocalService } from "../support/localService";

afterEach(cleanup);

const base = "/bookings/b1/albums/a1";
const full = (photo: string) => ({ layout: "single_full_bleed", slots: [{ slot: "main", photo_id: photo }] });
const spread = (key: string, l: string, r: string): AlbumSpread => ({ key, left: full(l), right: full(r) });
const album = (extra: Partial<AlbumRecord> = {}): AlbumRecord => ({
  title: "Ada & Tunde",
  cover: { layout: "cover_full_bleed", photo_id: "p0" },
  spreads: [spread("s1", "p1", "p2"), spread("s2", "p3", "p4")],
  album_size: { preset: "10x10", width_in: 10, height_in: 10, orientation: "square" },
  page_budget: { max_pages: 4, used_pages: 4 },
  generated_at: "2026-12-15T10:00:00Z",
  quality_status: "kept",
  ...extra,
});
const photos = ["p0", "p1", "p2", "p3", "p4"].map((id) => ({ id, storage_key: `k/${id}`, file_name: `${id}.jpg` }));

function session(extra: Partial<EditorSession> = {}): EditorSession {
  return {
    sessionId: "S1",
    userId: "u1",
    bookingId: "b1",
    albumId: "a1",
    clientName: "Ada",
    setup: { preset: "10x10", customWidthIn: 10, customHeightIn: 10, maxPages: 4, preferSpreads: true, style: "classic", fileType: "edited" },
    selectedPhotoIds: ["p0", "p1", "p2", "p3", "p4"],
    pickerPhotos: [],
    generateResponse: { album: album(), photos },
    initialCanvasView: "edit",
    createdAt: 0,
    ...extra,
  };
}

const comment = (id: string, status: "open" | "resolved", spread_index: number, spread_key?: string, text = `Comment ${id}`) => ({
  id,
  status,
  spread_index,
  spread_key,
  text,
});
const proofing = (comments: ReturnType<typeof comment>[], approval: "pending" | "approved" | "changes_requested" = "pending"): Proofing => ({
  published: true,
  approval: { status: approval },
  comments,
});
const ok = (body: unknown = {}): Answer => ({ status: 200, body });
const refused = (): Answer => ({ status: 500, body: {} });
const bodyOf = (svc: LocalService, method: string, path: string) =>
  svc.calls.filter((c) => c.method === method && c.path === path).map((c) => JSON.parse(c.body || "null") as unknown);

describe("album editor window", { timeout: 20_000 }, () => {
  let service: LocalService;
  let host: FakeHost;
  let emitted: { event: string; payload: unknown }[];
  let copied: string[];
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    host = signInAgainst(service);
    dataCache.clear();
    localStorage.clear();
    emitted = [];
    copied = [];
    host.handlers["shell:event.emit"] = (a) => void emitted.push({ event: String(a.event), payload: a.payload });
    host.handlers["shell:clipboard.writeText"] = (a) => void copied.push(String(a.text));
    host.handlers["shell:opener.openUrl"] = () => null;
    service.routes.set(`GET ${base}/publish`, () => ok({ published: false }));
    service.routes.set(`GET ${base}/proofing`, () => ok(proofing([])));
  });

  async function open(s: EditorSession = session()) {
    host.store.set("album_editor_session_S1", s);
    render(
      <ToastHost>
        <AlbumEditorWindow sessionId="S1" />
      </ToastHost>,
    );
    await screen.findByTestId("album-editor");
  }

  it("says when the hand-over record is missing", async () => {
    render(
      <ToastHost>
        <AlbumEditorWindow sessionId="nope" />
      </ToastHost>,
    );
    await screen.findByText("Could not open album");
  });

  it("draws the album from the record and counts open comments per spread", async () => {
    service.routes.set(`GET ${base}/proofing`, () =>
      ok(proofing([comment("c1", "open", -1), comment("c2", "open", 0, "s2"), comment("c3", "open", 1), comment("c4", "resolved", 0, "s1")])),
    );
    await open(session({ initialCanvasView: "overview" }));
    expect(screen.getByRole("heading", { name: "Ada & Tunde" })).toBeTruthy();
    expect(screen.getByText("Ada · 10×10″ · 2 spreads")).toBeTruthy();
    const overview = screen.getByTestId("album-overview");
    expect([...overview.querySelectorAll("[data-photo-id]")].map((f) => f.getAttribute("data-photo-id"))).toEqual(["p0", "p1", "p2", "p3", "p4"]);
    await screen.findByRole("button", { name: "Feedback (3)" });
    const counts = screen
      .getAllByTestId("timeline-spread")
      .map((b) => [b.getAttribute("data-spread-id"), within(b).queryByLabelText(/open comment/)?.textContent ?? "0"]);
    expect(counts).toEqual([
      ["cover", "1"],
      ["s1", "0"],
      ["s2", "2"],
    ]);
  });

  it("answers focus requests for its own album only: shows the spread, opens Feedback and reads proofing again", async () => {
    await open();
    const reads = () => service.calls.filter((c) => c.path === `${base}/proofing`).length;
    await waitFor(() => expect(reads()).toBe(1));
    act(() => host.emit("album-editor:focus-request", { albumId: "other", spreadKey: "s2", openFeedback: true, requestId: "r0" }));
    act(() => host.emit("album-editor:focus-request", { albumId: "a1", spreadKey: "s2", openFeedback: true, requestId: "r1" }));
    await waitFor(() =>
      expect(emitted.filter((e) => e.event === "album-editor:focus-ack").map((e) => e.payload)).toEqual([
        { requestId: "r0", handled: false },
        { requestId: "r1", handled: true },
      ]),
    );
    expect(screen.getByTestId("album-stage").querySelector("[data-spread-id]")?.getAttribute("data-spread-id")).toBe("s2");
    expect(screen.getByRole("complementary", { name: "Feedback" })).toBeTruthy();
    await waitFor(() => expect(reads()).toBe(2));
    act(() => host.emit("album-editor:focus-request", { albumId: "a1", spreadKey: "cover", requestId: "r2" }));
    await waitFor(() => expect(screen.getByTestId("album-stage").querySelector("[data-spread-id]")?.getAttribute("data-spread-id")).toBe("cover"));
  });

  it("reads proofing again when the window gains focus, never while a read is still out", async () => {
    let release = () => {};
    service.routes.set(
      `GET ${base}/proofing`,
      () =>
        new Promise((resolve) => {
          release = () => resolve(ok(proofing([comment("c1", "open", 0)])));
        }),
    );
    await open();
    const reads = () => service.calls.filter((c) => c.path === `${base}/proofing`).length;
    await waitFor(() => expect(reads()).toBe(1));
    act(() => {
      window.dispatchEvent(new Event("focus"));
      window.dispatchEvent(new Event("focus"));
    });
    await new Promise((r) => setTimeout(r, 100));
    expect(reads()).toBe(1);
    act(() => release());
    await screen.findByRole("button", { name: "Feedback (1)" });
    act(() => {
      window.dispatchEvent(new Event("focus"));
    });
    await waitFor(() => expect(reads()).toBe(2));
    act(() => release());
  });

  it("changes a comment's status at once, keeps the service's answer, and puts it back when refused", async () => {
    // A later read of the proofing answers what the service holds after the change.
    let c1 = comment("c1", "open", 0, "s1", "Brighter please");
    service.routes.set(`GET ${base}/proofing`, () => ok(proofing([c1])));
    service.routes.set(`PATCH ${base}/comments/c1`, () => {
      c1 = comment("c1", "resolved", 0, "s1", "Brighter please (done)");
      return ok({ comment: c1 });
    });
    const user = userEvent.setup();
    await open(session({ focusTarget: { albumId: "a1", openFeedback: true } }));
    const box = await screen.findByRole<HTMLInputElement>("checkbox", { name: "Done" });
    await user.click(box);
    await screen.findByText("Brighter please (done)");
    expect(bodyOf(service, "PATCH", `${base}/comments/c1`)).toEqual([{ status: "resolved" }]);
    expect(screen.getByRole<HTMLInputElement>("checkbox", { name: "Done" }).checked).toBe(true);

    service.routes.set(`PATCH ${base}/comments/c1`, refused);
    await user.click(screen.getByRole("checkbox", { name: "Done" }));
    await screen.findByText("Couldn't update the comment");
    expect(screen.getByRole<HTMLInputElement>("checkbox", { name: "Done" }).checked).toBe(true);
    expect(bodyOf(service, "PATCH", `${base}/comments/c1`)).toEqual([{ status: "resolved" }, { status: "open" }]);
  });

  it("turns open comments into a to-do list with links to their spreads, and says when it cannot", async () => {
    service.routes.set(`GET ${base}/proofing`, () => ok(proofing([comment("c1", "open", 1, "s2"), comment("c2", "open", 0, "s1")], "changes_requested")));
    service.routes.set(`POST ${base}/proofing/summary`, refused);
    const user = userEvent.setup();
    await open(session({ focusTarget: { albumId: "a1", openFeedback: true } }));
    expect(await screen.findAllByText("changes_requested")).not.toHaveLength(0);
    await user.click(await screen.findByRole("button", { name: "✨ Turn 2 comments into a to-do list" }));
    await screen.findByText("Couldn't summarize");

    service.routes.set(`POST ${base}/proofing/summary`, () =>
      ok({
        summary: "Two fixes",
        tasks: [
          { task: "Swap the first dance", comment_ids: ["c1"], spread_label: "Spread 2" },
          { task: "Lighten", comment_ids: ["c2"] },
        ],
        source: "fallback",
      }),
    );
    await user.click(screen.getByRole("button", { name: "✨ Turn 2 comments into a to-do list" }));
    await screen.findByText("Two fixes");
    await user.click(screen.getByRole("button", { name: "Spread 2 →" }));
    expect(screen.getByTestId("album-stage").querySelector("[data-spread-id]")?.getAttribute("data-spread-id")).toBe("s2");
    expect(screen.getByRole("button", { name: "Show →" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Grouped by spread (AI unavailable) · Clear" }));
    expect(screen.queryByText("Two fixes")).toBeNull();
  });

  it("publishes after saving, copies the link, and stops sharing; each failure says so", async () => {
    const share = "https://site.test/album/xyz";
    let published = false;
    service.routes.set(`GET ${base}/publish`, () => ok({ published, share_url: published ? share : undefined }));
    service.routes.set(`PUT ${base}`, () => ok());
    service.routes.set(`POST ${base}/publish`, refused);
    const user = userEvent.setup();
    await open();
    await user.click(await screen.findByRole("button", { name: "Publish & copy link" }));
    await screen.findByText("Could not publish album");
    expect(copied).toEqual([]);

    service.routes.set(`POST ${base}/publish`, () => {
      published = true;
      return ok({ published: true, share_url: share, revision: 1 });
    });
    await user.click(screen.getByRole("button", { name: "Publish & copy link" }));
    await screen.findByText("Link copied");
    expect(copied).toEqual([share]);
    // The draft is saved before each publish.
    expect(service.calls.filter((c) => c.path === base || c.path === `${base}/publish`).map((c) => `${c.method} ${c.path}`)).toEqual([
      `GET ${base}/publish`,
      `PUT ${base}`,
      `POST ${base}/publish`,
      `PUT ${base}`,
      `POST ${base}/publish`,
    ]);
    expect((bodyOf(service, "PUT", base)[0] as { album: AlbumRecord }).album.spreads).toHaveLength(2);
    expect(screen.getByText("Published")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Update & copy link" })).toBeNull();

    await user.click(screen.getByRole("button", { name: "Preview" }));
    expect(host.calls.find((c) => c.cmd === "shell:opener.openUrl")?.args).toEqual({ url: share });

    service.routes.set(`DELETE ${base}/publish`, refused);
    await user.click(screen.getByRole("button", { name: "Stop sharing" }));
    await screen.findByText("Could not stop sharing");
    service.routes.set(`DELETE ${base}/publish`, () => {
      published = false;
      return ok({ published: false });
    });
    await user.click(screen.getByRole("button", { name: "Stop sharing" }));
    await screen.findByText("Album link disabled");
    await screen.findByRole("button", { name: "Publish & copy link" });
  });

  it("shows a published album with changes since as unpublished, and updates it", async () => {
    const share = "https://site.test/album/xyz";
    service.routes.set(`GET ${base}/publish`, () => ok({ published: true, has_unpublished_changes: true, share_url: share }));
    service.routes.set(`PUT ${base}`, () => ok());
    service.routes.set(`POST ${base}/publish`, () => ok({ published: true, share_url: share }));
    const user = userEvent.setup();
    await open();
    await screen.findByText("Unpublished changes");
    await user.click(screen.getByRole("button", { name: "Update & copy link" }));
    await screen.findByText("Updated — link copied");
    await screen.findByText("Published");
  });

  it("lists versions, saves one, and restores one after keeping a copy; failures and the empty list say so", async () => {
    let versions: unknown[] = [];
    service.routes.set(`GET ${base}/versions`, refused);
    const s0 = session();
    host.store.set("album_history__u1__h1", {
      id: "h1",
      bookingId: "b1",
      albumId: "a1",
      albumTitle: "Ada",
      savedAt: 1,
      photoCount: 5,
      spreadCount: 2,
      albumSizeLabel: "10×10″",
      setup: s0.setup,
      selectedPhotoIds: s0.selectedPhotoIds,
      pickerPhotos: [],
    });
    const user = userEvent.setup();
    await open(session({ historyId: "h1" }));
    await user.click(screen.getByRole("button", { name: "Album history" }));
    await screen.findByText("Couldn't load the history. Try again in a moment.");

    service.routes.set(`GET ${base}/versions`, () => ok({ versions }));
    await user.click(screen.getByRole("button", { name: "Album history" }));
    await user.click(screen.getByRole("button", { name: "Album history" }));
    await screen.findByText("No saved versions yet");
    expect(screen.getByText("One is saved automatically the next time you regenerate. You can also save one now.")).toBeTruthy();

    service.routes.set(`POST ${base}/versions`, refused);
    await user.click(screen.getByRole("button", { name: "Save this version" }));
    await screen.findByText("Couldn't save a version");
    service.routes.set(`POST ${base}/versions`, () => {
      versions = [{ version_id: "v1", reason: "before_regenerate" }];
      return ok({ version: { version_id: "v1" } });
    });
    await user.click(screen.getByRole("button", { name: "Save this version" }));
    await screen.findByText("Before regenerate");
    expect(bodyOf(service, "POST", `${base}/versions`).map((b) => (b as { reason: string }).reason)).toEqual(["manual", "manual"]);

    const older = album({ title: "Old title", spreads: [spread("o1", "p4", "p9")] });
    service.routes.set(`GET ${base}/versions/v1`, refused);
    await user.click(screen.getByRole("button", { name: "Restore" }));
    await screen.findByText("Couldn't restore that version");
    expect(screen.getAllByTestId("timeline-spread")).toHaveLength(3);

    // A restore the service cannot save leaves the album as it was.
    service.routes.set(`GET ${base}/versions/v1`, () => ok({ version: { version_id: "v1", reason: "before_regenerate", album: older } }));
    service.routes.set(`PUT ${base}`, refused);
    await user.click(screen.getByRole("button", { name: "Restore" }));
    await waitFor(() => expect(bodyOf(service, "PUT", base)).toHaveLength(1));
    await screen.findByText("Couldn't restore that version");
    expect(screen.getAllByTestId("timeline-spread")).toHaveLength(3);

    service.routes.set(`PUT ${base}`, () => ok());
    await user.click(screen.getByRole("button", { name: "Restore" }));
    await screen.findByText("Restored “Before regenerate” — Ctrl+Z to undo");
    expect(screen.getAllByTestId("timeline-spread").map((b) => b.getAttribute("data-spread-id"))).toEqual(["cover", "o1"]);
    expect(
      bodyOf(service, "POST", `${base}/versions`)
        .map((b) => (b as { reason: string }).reason)
        .at(-1),
    ).toBe("before_restore");
    const saved = bodyOf(service, "PUT", base).at(-1) as { album: AlbumRecord };
    expect([saved.album.title, saved.album.spreads?.map((s) => s.key)]).toEqual(["Ada & Tunde", ["o1"]]);
    expect(emitted.filter((e) => e.event === "album-draft-saved").map((e) => e.payload)).toEqual([{ bookingId: "b1" }]);
    expect((host.store.get("album_history__u1__h1") as { document: { album: AlbumRecord } }).document.album.spreads?.map((s) => s.key)).toEqual(["o1"]);

    await user.keyboard("{Control>}z{/Control}");
    await waitFor(() => expect(screen.getAllByTestId("timeline-spread")).toHaveLength(3));
    await waitFor(() => expect((bodyOf(service, "PUT", base).at(-1) as { album: AlbumRecord }).album.spreads?.map((s) => s.key)).toEqual(["s1", "s2"]));
    expect(emitted.filter((e) => e.event === "album-draft-saved")).toHaveLength(2);
  });

  it("builds the itinerary, saves each edit as the user's, and puts an edit back when refused", async () => {
    service.routes.set(`POST ${base}/itinerary`, refused);
    const user = userEvent.setup();
    await open();
    await user.click(screen.getByRole("button", { name: "Itinerary" }));
    await user.click(screen.getByRole("button", { name: "Build itinerary" }));
    await screen.findByText("Could not build the itinerary");

    const items = [
      { kind: "entrance", title: "Parents", role: "parents_of_bride", photo_ids: ["p1"] },
      { kind: "program", title: "Cake", photo_ids: ["p2"] },
    ];
    service.routes.set(`POST ${base}/itinerary`, () => ok({ itinerary: { items, source: "ai" } }));
    service.routes.set(`PUT ${base}/itinerary`, (c) => ok({ itinerary: { items: (JSON.parse(c.body) as { items: unknown[] }).items, source: "edited" } }));
    await user.click(screen.getByRole("button", { name: "Build itinerary" }));
    expect(await screen.findAllByTestId("itinerary-item")).toHaveLength(2);
    expect(bodyOf(service, "POST", `${base}/itinerary`).at(-1)).toEqual({ selected_photo_ids: ["p0", "p1", "p2", "p3", "p4"] });
    await user.selectOptions(screen.getByRole("combobox", { name: "Entrance role" }), "Mother of the bride");
    await waitFor(() => expect(bodyOf(service, "PUT", `${base}/itinerary`)).toHaveLength(1));
    expect(bodyOf(service, "PUT", `${base}/itinerary`)[0]).toEqual({ items: [{ ...items[0], role: "mother_of_bride", role_confidence: 1 }, items[1]] });

    service.routes.set(`PUT ${base}/itinerary`, refused);
    await user.click(screen.getByRole("button", { name: "Merge with next" }));
    await screen.findByText("Could not save the itinerary");
    expect(screen.getAllByTestId("itinerary-item")).toHaveLength(2);
    await user.click(screen.getByRole("button", { name: "Rebuild itinerary" }));
    await waitFor(() =>
      expect(bodyOf(service, "POST", `${base}/itinerary`).at(-1)).toEqual({ selected_photo_ids: ["p0", "p1", "p2", "p3", "p4"], refresh: true }),
    );
  });

  it("reviews the album before print and asks the service for a second opinion", async () => {
    service.routes.set(`GET ${base}/proofing`, () => ok(proofing([comment("c1", "open", 0)])));
    service.routes.set(`POST ${base}/review`, refused);
    const user = userEvent.setup();
    await open(session({ selectedPhotoIds: ["p0", "p1", "p2", "p3", "p4", "p5"] }));
    await screen.findByRole("button", { name: "Feedback (1)" });
    await user.click(screen.getByRole("button", { name: "Review" }));
    const dialog = await screen.findByRole("dialog", { name: "Quick check before it ships" });
    expect(within(dialog).getByText("0 to fix · 1 to check · 1 FYI")).toBeTruthy();
    expect(
      within(dialog)
        .getAllByTestId("review-finding")
        .map((f) => f.textContent),
    ).toEqual([
      "Check1 client comment is still openMark them done in Feedback once they're handled.",
      "FYI1 selected photo isn't in the albumFilter the tray by Unused to see them.",
    ]);
    await user.click(within(dialog).getByRole("button", { name: "Want a second opinion?" }));
    await screen.findByText("AI review failed");
    service.routes.set(`POST ${base}/review`, () =>
      ok({ overall: "Strong story", issues: Array.from({ length: 8 }, (_, i) => ({ issue: `Issue ${i + 1}`, spread_index: i })), fixes: [] }),
    );
    await user.click(within(dialog).getByRole("button", { name: "Want a second opinion?" }));
    await within(dialog).findByText("Strong story");
    expect(within(dialog).getByText("Issue 6")).toBeTruthy();
    expect(within(dialog).queryByText("Issue 7")).toBeNull();
  });

  it("after a fresh generation, takes the service's improved layout, saves it and lets the offer go", async () => {
    const improved = album({ spreads: [spread("n1", "p1", "p2"), spread("n2", "p3", "p4")], title: "Improved" });
    service.routes.set(`GET ${base}`, () => ok({ album: album({ quality_status: "improved", layout_final: true, improved_album: improved }), photos }));
    service.routes.set(`PUT ${base}`, () => ok());
    service.routes.set(`DELETE ${base}/improvement`, () => ok());
    await open(session({ initialCanvasView: "overview", generateResponse: { album: album({ quality_status: "pending" }), photos } }));
    await screen.findByText("Layout refined with AI quality improvements");
    expect(screen.getAllByTestId("timeline-spread").map((b) => b.getAttribute("data-spread-id"))).toEqual(["cover", "n1", "n2"]);
    await waitFor(() => expect(service.calls.some((c) => c.method === "DELETE" && c.path === `${base}/improvement`)).toBe(true));
    const saved = bodyOf(service, "PUT", base)[0] as { album: AlbumRecord };
    expect([saved.album.title, saved.album.quality_status, saved.album.improved_album]).toEqual(["Ada & Tunde", "improved", undefined]);
    const stored = host.store.get("album_editor_session_S1") as EditorSession;
    expect(stored.document?.album.spreads?.map((s) => s.key)).toEqual(["n1", "n2"]);
  });

  it("reports once when a fresh generation came out short of its budget", async () => {
    const short = album({ page_budget: { max_pages: 10, used_pages: 4 } });
    await open(session({ initialCanvasView: "overview", generateResponse: { album: short, photos } }));
    await screen.findByText("Your album came out at 4 pages, not 10");
    expect(JSON.parse(localStorage.getItem("pelgo.albumGenerationReportsSeen") ?? "[]")).toEqual(["a1|4|10|"]);
    cleanup();
    await open(session({ initialCanvasView: "overview", generateResponse: { album: short, photos } }));
    await new Promise((r) => setTimeout(r, 1_000));
    expect(screen.queryByText("Your album came out at 4 pages, not 10")).toBeNull();
  });
});
