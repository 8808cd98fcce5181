import { afterEach, describe, expect, it, vi } from "vitest";
import * as a from "../../src/service/endpoints/albums";
import { jsonResponse } from "../support/fakeHost";
import { catalogueTable, recordRequests, row, signedInHost } from "./recorder";

const P = "/bookings/b1/albums/a1";
const size: a.AlbumSize = { preset: "10x10", width_in: 10, height_in: 10, orientation: "square" };
const draft: a.GeneratedAlbum = { album: { title: "Ada & Tobi" }, photos: [{ id: "p1", storage_key: "k1" }] };
const request: a.GenerationRequest = {
  selected_photo_ids: ["p1"],
  max_pages: 20,
  album_size: size,
  options: { prefer_spreads: true, include_cover: true, style: "classic" },
  wait_for_analysis: false,
};

describe("album rows", () => {
  catalogueTable([
    row(
      () => a.listAllAlbums({ search: "  ada ", status: "draft", bookingId: "b1", limit: 24, skip: 0 }),
      "GET",
      "/albums?search=ada&status=draft&bookingId=b1&limit=24&skip=0",
    ),
    row(() => a.listAllAlbums({ search: "   " }), "GET", "/albums"),
    row(() => a.listBookingAlbums("b1"), "GET", "/bookings/b1/albums"),
    row(() => a.createAlbum("b1", { sourceEventIds: ["e1"], albumSize: size, maxPages: 20 }), "POST", "/bookings/b1/albums", {
      sourceEventIds: ["e1"],
      albumSize: size,
      maxPages: 20,
    }),
    row(() => a.getAlbumDraft("b1", "a1"), "GET", P),
    row(() => a.saveAlbumDraft("b1", "a1", draft), "PUT", P, draft),
    row(() => a.deleteAlbum("b1", "a1"), "DELETE", P),
    row(() => a.listAlbumPhotos("b1", "a1"), "GET", `${P}/photos`),
    row(() => a.listAlbumPhotos("b1", "a1", "edited"), "GET", `${P}/photos?file_type=edited`),
    row(
      () => a.autoSelectPhotos("b1", "a1", { refresh: true, max_pages: 30, photo_count: 120 }),
      "GET",
      `${P}/auto-select?refresh=true&max_pages=30&photo_count=120`,
    ),
    row(() => a.autoSelectPhotos("b1", "a1", { refresh: false, max_pages: 30 }), "GET", `${P}/auto-select?max_pages=30`),
    row(
      () => a.analysisStatus("b1", "a1", { file_type: "edited", selected_photo_ids: ["p1", "p2"] }),
      "GET",
      `${P}/analysis-status?file_type=edited&selected_photo_ids=p1,p2`,
    ),
    row(() => a.analysisStatus("b1", "a1", { file_type: "edited", selected_photo_ids: [] }), "GET", `${P}/analysis-status?file_type=edited`),
    row(() => a.analyzePhotos("b1", "a1", { selected_photo_ids: ["p1"], reanalyze: true }), "POST", `${P}/analyze`, {
      selected_photo_ids: ["p1"],
      reanalyze: true,
    }),
    row(() => a.cancelGeneration("b1", "a1", { selected_photo_ids: ["p1"], generate_job_id: "j1" }), "POST", `${P}/cancel`, {
      selected_photo_ids: ["p1"],
      generate_job_id: "j1",
    }),
    row(() => a.recordEditorActions("b1", "a1", [{ action_type: "swap_photos", spread_index: 2 }]), "POST", `${P}/editor-actions`, {
      actions: [{ action_type: "swap_photos", spread_index: 2 }],
    }),
    row(() => a.recordOutcome("b1", "a1"), "POST", `${P}/outcome`, { trigger: "export" }),
    row(() => a.discardImprovement("b1", "a1"), "DELETE", `${P}/improvement`),
    row(() => a.summarizeProofing("b1", "a1"), "POST", `${P}/proofing/summary`),
    row(() => a.reviewAlbum("b1", "a1"), "POST", `${P}/review`),
    row(() => a.getProofing("b1", "a1"), "GET", `${P}/proofing`),
    row(() => a.setCommentStatus("b1", "a1", "cm1", "resolved"), "PATCH", `${P}/comments/cm1`, { status: "resolved" }),
    row(() => a.getAlbumMusic("b1", "a1"), "GET", `${P}/music`),
    row(() => a.setAlbumMusic("b1", "a1", { track_id: "t1" }), "PUT", `${P}/music`, { track_id: "t1" }),
    row(() => a.removeAlbumMusic("b1", "a1"), "DELETE", `${P}/music`),
    row(() => a.listVersions("b1", "a1"), "GET", `${P}/versions`),
    row(() => a.saveVersion("b1", "a1", { album: draft.album, reason: "manual", label: "Before client" }), "POST", `${P}/versions`, {
      album: draft.album,
      reason: "manual",
      label: "Before client",
    }),
    row(() => a.getVersion("b1", "a1", "v1"), "GET", `${P}/versions/v1`),
    row(() => a.getPublishStatus("b1", "a1"), "GET", `${P}/publish`),
    row(() => a.publishAlbum("b1", "a1"), "POST", `${P}/publish`),
    row(() => a.unpublishAlbum("b1", "a1"), "DELETE", `${P}/publish`),
    row(() => a.startGeneration("b1", "a1", request), "POST", `${P}/generate`, { ...request, async: true }),
    row(() => a.getGenerationJob("b1", "a1", "j1"), "GET", `${P}/generate/jobs/j1`),
    row(() => a.buildItinerary("b1", "a1", { selected_photo_ids: ["p1"], refresh: true }), "POST", `${P}/itinerary`, {
      selected_photo_ids: ["p1"],
      refresh: true,
    }),
    row(() => a.buildItinerary("b1", "a1", { selected_photo_ids: ["p1"] }), "POST", `${P}/itinerary`, { selected_photo_ids: ["p1"] }),
    row(() => a.saveItinerary("b1", "a1", [{ kind: "entrance", title: "Couple", photo_ids: ["p1"] }]), "PUT", `${P}/itinerary`, {
      items: [{ kind: "entrance", title: "Couple", photo_ids: ["p1"] }],
    }),
    row(() => a.getAlbumStyle("b1"), "GET", "/bookings/b1/album-style"),
    row(() => a.getMoments("b1"), "GET", "/bookings/b1/moments"),
    row(() => a.setMoments("b1", { photo_limit: 12 }), "PUT", "/bookings/b1/moments", { photo_limit: 12 }),
    row(() => a.setMoments("b1", { reopen: true }), "PUT", "/bookings/b1/moments", { reopen: true }),
    row(() => a.clearMoments("b1"), "DELETE", "/bookings/b1/moments"),
  ]);

  it("editor actions and the export outcome survive a closing window", async () => {
    signedInHost();
    const sent = recordRequests();
    await a.recordEditorActions("b1", "a1", []);
    await a.recordOutcome("b1", "a1");
    await a.getProofing("b1", "a1");
    expect(sent.map((s) => s.keepalive)).toEqual([true, true, false]);
  });
});

describe("album answers", () => {
  it.each([
    ["a 404", 404, '{"message":"Album not found"}', null],
    ["a message about no draft", 422, '{"message":"No album draft saved yet"}', null],
  ])("the draft read gives none on %s", async (_label, status, body, expected) => {
    signedInHost();
    recordRequests(() => new Response(body, { status }));
    expect(await a.getAlbumDraft("b1", "a1")).toBe(expected);
  });

  it("other draft failures pass through", async () => {
    signedInHost();
    recordRequests(() => new Response('{"message":"Database unavailable"}', { status: 500 }));
    await expect(a.getAlbumDraft("b1", "a1")).rejects.toThrow("Database unavailable");
  });

  it("picker photos carry the requested file type when the service leaves it out", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { photos: [{ photo_id: "p1" }, { photo_id: "p2", file_type: "selection" }] }));
    expect((await a.listAlbumPhotos("b1", "a1", "edited")).map((p) => p.file_type)).toEqual(["edited", "selection"]);
  });
});

describe("long album requests", () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ["proofing summary", () => a.summarizeProofing("b1", "a1"), a.PROOFING_SUMMARY_TIMEOUT_MS],
    ["pre-print review", () => a.reviewAlbum("b1", "a1"), a.REVIEW_TIMEOUT_MS],
    ["itinerary", () => a.buildItinerary("b1", "a1", { selected_photo_ids: [] }), 600_000],
  ])("%s gives up after its own time-out", async (_label, call, timeoutMs) => {
    signedInHost();
    vi.useFakeTimers();
    recordRequests(
      (r) =>
        new Promise<Response>((_resolve, reject) => {
          r.signal?.addEventListener("abort", () => reject(new DOMException("The operation was aborted.", "AbortError")));
        }),
    );
    let failure: unknown = null;
    const done = call().catch((e: unknown) => {
      failure = e;
    });
    await vi.advanceTimersByTimeAsync(timeoutMs - 1);
    expect(failure).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(failure).toEqual(new Error("Request timed out — try again or use fewer photos"));
  });
});
