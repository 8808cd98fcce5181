// The photo picker against a local service: analysis progress to completion, the service's
// selection with the hidden summary, the locked button, and generation ending in the spreads.
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { listHistory } from "../../src/albums/history";
import { AlbumPicker } from "../../src/albums/screens/AlbumPicker";
import { setAlbumHistoryUser } from "../../src/service/albumHistoryUser";
import { clearResponseCaches } from "../../src/service/cache";
import { ToastHost } from "../../src/shell/Toast";
import type { FakeHost } from "../support/fakeHost";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

const base = "/bookings/b1/albums/a1";

describe("album photo picker", { timeout: 30_000 }, () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  let host: FakeHost;
  beforeEach(() => {
    host = signInAgainst(service);
    clearResponseCaches();
  });

  const photos = (status?: "ready") => [
    { photo_id: "p1", file_name: "one.jpg", storage_key: "k/1", analysis_status: status },
    { photo_id: "p2", file_name: "two.jpg", storage_key: "k/2", analysis_status: status },
    { photo_id: "p3", file_name: "soft.jpg", storage_key: "k/3", analysis_status: status, ...(status ? { album_worthy: false, cull_reason: "blurry" } : {}) },
    {
      photo_id: "p4",
      file_name: "twin.jpg",
      storage_key: "k/4",
      analysis_status: status,
      ...(status ? { album_worthy: false, cull_reason: "recommended_cull", duplicate_cluster_id: "c1" } : {}),
    },
  ];

  it("polls analysis to complete, takes the service's selection and generates the album", async () => {
    let done = false;
    service.routes.set(`GET ${base}/photos?file_type=edited`, () => ({ status: 200, body: { photos: photos(done ? "ready" : undefined) } }));
    service.routes.set(`POST ${base}/analyze`, () => {
      done = true;
      return { status: 200, body: {} };
    });
    service.routes.set(`GET ${base}/analysis-status?file_type=edited`, () => ({ status: 200, body: { total: 4, ready: done ? 4 : 1, complete: done } }));
    service.routes.set(`GET ${base}/auto-select?max_pages=20`, () =>
      done
        ? { status: 200, body: { photo_ids: ["p1", "p2"], warnings: [], selection_count: 2, scene_breakdown: {} } }
        : { status: 200, body: { photo_ids: [], warnings: ["Analysis still in progress"], selection_count: 0, scene_breakdown: {} } },
    );
    service.routes.set(`POST ${base}/generate`, () => ({ status: 200, body: { job_id: "j1" } }));
    const album = {
      cover: { layout: "cover_full_bleed", photo_id: "p1" },
      spreads: [
        {
          key: "s1",
          left: { layout: "single_full_bleed", slots: [{ slot: "main", photo_id: "p1" }] },
          right: { layout: "single_full_bleed", slots: [{ slot: "main", photo_id: "p2" }] },
        },
      ],
    };
    service.routes.set(`GET ${base}/generate/jobs/j1`, () => ({
      status: 200,
      body: {
        status: "completed",
        album,
        photos: [
          { id: "p1", storage_key: "k/1" },
          { id: "p2", storage_key: "k/2" },
        ],
      },
    }));

    setAlbumHistoryUser("u1");
    const windows: unknown[] = [];
    host.handlers["shell:window.labels"] = () => ["main"];
    host.handlers["shell:window.create"] = (a) => void windows.push(a);
    host.handlers["shell:event.emit"] = () => null;
    service.routes.set(`POST ${base}/download-urls`, () => ({
      status: 200,
      body: {
        urls: [
          { storage_key: "k/1", presigned_url: "u1" },
          { storage_key: "k/2", presigned_url: "u2" },
        ],
        rejected_keys: [],
      },
    }));
    const cached: unknown[] = [];
    host.handlers["cache_album_images"] = (a) => {
      cached.push(...(a.items as unknown[]));
      return [];
    };
    let closed = 0;
    const user = userEvent.setup();
    render(
      <ToastHost>
        <AlbumPicker bookingId="b1" albumId="a1" clientName="Ada" bookingTitle="Ada & Ben" onDone={() => closed++} />
      </ToastHost>,
    );
    await screen.findByText("Analyzing photos (1/4)…");
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Generate album" }).disabled).toBe(true);
    expect(screen.getByText("Photos are being analyzed — layout unlocks when ready")).toBeTruthy();
    expect(service.calls.filter((c) => c.path === `${base}/analyze`).map((c) => JSON.parse(c.body) as unknown)).toEqual([
      { selected_photo_ids: ["p1", "p2", "p3", "p4"], reanalyze: false },
    ]);

    await screen.findByText("Photos analyzed (4/4)", {}, { timeout: 10_000 });
    await waitFor(() => expect(screen.getByTestId("selection-summary").textContent).toBe("2 of 2 selected · 2 hidden · top: Blurry (1) · 1 similar group"), {
      timeout: 10_000,
    });
    expect(screen.queryByLabelText("soft.jpg")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Generate album" }));
    await screen.findByText("Album ready — editing in a new window", {}, { timeout: 10_000 });
    expect(closed).toBe(1);
    expect(windows).toEqual([expect.objectContaining({ label: "album-editor", title: "Album — Ada" })]);
    const sessionId = /sessionId=([\w-]+)/.exec(String((windows[0] as { url: string }).url))?.[1] ?? "";
    expect(host.store.get(`album_editor_session_${sessionId}`)).toMatchObject({
      bookingId: "b1",
      albumId: "a1",
      initialCanvasView: "overview",
      selectedPhotoIds: ["p1", "p2"],
      document: { title: "Ada & Ben", album, selectedPhotoIds: ["p1", "p2"] },
    });
    // The history entry settles in the background, and the draft is kept.
    await waitFor(async () => expect(await listHistory()).toMatchObject([{ status: "ready", spreadCount: 1, photoCount: 2, albumTitle: "Ada & Ben" }]));
    expect(host.store.get("album_draft__u1__a1")).toMatchObject({ album });
    expect(cached).toEqual([
      { url: "u1", cache_key: "b1::k/1", storage_key: "k/1" },
      { url: "u2", cache_key: "b1::k/2", storage_key: "k/2" },
    ]);
  });

  it("refreshes suggestions on request, refuses more photos than the target and says the pages a target needs", async () => {
    service.routes.set(`GET ${base}/photos?file_type=edited`, () => ({ status: 200, body: { photos: photos("ready") } }));
    service.routes.set(`GET ${base}/analysis-status?file_type=edited`, () => ({ status: 200, body: { total: 4, ready: 4, complete: true } }));
    for (const q of ["max_pages=20", "max_pages=20&photo_count=1", "max_pages=20&photo_count=30"]) {
      service.routes.set(`GET ${base}/auto-select?${q}`, () => ({
        status: 200,
        body: { photo_ids: ["p1", "p2"], warnings: [], selection_count: 2, scene_breakdown: {} },
      }));
    }
    service.routes.set(`GET ${base}/auto-select?refresh=true&max_pages=20`, () => ({
      status: 200,
      body: { photo_ids: ["p1"], warnings: [], selection_count: 1, scene_breakdown: {} },
    }));
    const user = userEvent.setup();
    render(
      <ToastHost>
        <AlbumPicker bookingId="b1" albumId="a1" />
      </ToastHost>,
    );
    await waitFor(() => expect(screen.getByTestId("selection-summary").textContent).toMatch(/^2 of 2 selected/));
    // Refreshing asks the service for a fresh selection, once.
    await user.click(screen.getByRole("button", { name: "Refresh suggestions" }));
    await waitFor(() => expect(screen.getByTestId("selection-summary").textContent).toMatch(/^1 of 2 selected/));
    expect(service.calls.filter((c) => c.path.includes("refresh=true"))).toHaveLength(1);
    await user.click(screen.getByLabelText("two.jpg"));
    const pages = screen.getByRole("spinbutton", { name: "Pages" });
    const count = screen.getByRole("spinbutton", { name: "Photos" });
    await user.clear(pages);
    await user.type(pages, "4");
    await user.type(count, "30");
    expect(screen.getByText("30 photos need 5 pages")).toBeTruthy();
    await user.clear(pages);
    await user.type(pages, "20");
    await user.clear(count);
    await user.type(count, "1");
    await user.click(await screen.findByRole("button", { name: "Generate album" }));
    await screen.findByText("This album holds 1 photos — you selected 2. Deselect some photos and try again.");
    expect(service.calls.some((c) => c.path.includes("/generate"))).toBe(false);
  });

  it("says when the photos cannot be read", async () => {
    service.routes.set(`GET ${base}/photos?file_type=edited`, () => ({ status: 500, body: { error: "boom" } }));
    render(
      <ToastHost>
        <AlbumPicker bookingId="b1" albumId="a1" />
      </ToastHost>,
    );
    await screen.findByText("Failed to load photos");
  });
});
