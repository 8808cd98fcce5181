import { afterEach, describe, expect, it, vi } from "vitest";
import { UploadManager } from "../../src/uploads/UploadManager";
import { cacheKeys, dataCache } from "../../src/service/cache";
import { MB, deferred, entry } from "./harness";
import { TEMP, photos, request, studio } from "./workflow";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function finished(m: UploadManager): Promise<void> {
  await vi.waitFor(() => expect(m.getState().isComplete).toBe(true), { timeout: 5000 });
  await m.settled();
}

type Body = Record<string, unknown>;
const names = (b: unknown) => ((b as Body).files as { name: string }[]).map((f) => f.name);

describe("starting an upload", () => {
  it("asks for addresses of 120 photos in runs of 50, 50 and 20, in pick order, with the session from the second run on", async () => {
    const s = studio();
    const m = new UploadManager();
    const pick = photos(120);
    await m.startUpload(request(pick));
    await finished(m);

    const presigns = s.to("/uploads/presign").map((r) => r.body as Body);
    expect(presigns.map((b) => names(b).length)).toEqual([50, 50, 20]);
    expect(presigns.flatMap(names)).toEqual(pick.map((f) => f.name));
    expect(presigns.map((b) => b.upload_id)).toEqual([undefined, "S1", "S1"]);
    expect(presigns[0]).toMatchObject({ client_id: "c1", booking_id: "b1", event_id: "g1", upload_type: "selection", event_name: "Ceremony" });
    expect(s.calls("compress_to_temp")[0]).toEqual({
      filePath: "/shoot/IMG_0001.jpg",
      maxWidth: 2400,
      quality: 97,
      studioName: "Lens Studio",
      watermark: true,
      showLogo: false,
    });

    const complete = s.to("/uploads/complete").map((r) => r.body as Body);
    expect(complete).toHaveLength(1);
    expect(complete[0]).toMatchObject({ upload_id: "S1", upload_type: "selection", file_count: 120, event_id: "g1" });
    expect(complete[0]?.completed_files).toHaveLength(120);
    expect((complete[0]?.file_metadata as Body[])[119]).toEqual({
      storage_key: "k/IMG_0120.jpg",
      file_name: "IMG_0120.jpg",
      sequence: 120,
      width: 6000,
      height: 4000,
      aspect_ratio: 1.5,
      orientation: "landscape",
      captured_at: "2026-01-02T10:00:00",
      camera_id: "cam",
    });
    expect(s.to("/uploads/renditions/presign").map((r) => ((r.body as Body).storage_keys as string[]).length)).toEqual([50, 50, 20]);
    expect(s.calls("upload_file").filter((a) => String(a.fileId).startsWith("rendition-"))).toHaveLength(240);
    expect(s.to("/uploads/renditions/complete").flatMap((r) => (r.body as Body).storage_keys as string[])).toHaveLength(120);
    // Renditions are made from the copy that was sent.
    const copies = pick.map((f) => `${TEMP}/${f.name.replace(".jpg", "")}_1`);
    expect(new Set(s.cleaned())).toEqual(new Set(copies.flatMap((c) => [`${c}.jpg`, `${c}_r-small.jpg`, `${c}_r-large.jpg`])));
    expect(s.host.store.get("upload_session_params")).toBeNull();
    expect(m.getState()).toMatchObject({
      galleryUrl: "http://service.test/b/CODE/events/g1",
      uploadTarget: { eventId: "g1", bookingId: "b1" },
      isUploading: false,
    });
    expect(m.getState().stats).toMatchObject({ total: 120, completed: 120, failed: 0 });
  });

  it("sends a 150 MB video by its own address and a 150 MB TIFF in parts, never presigning either", async () => {
    const s = studio();
    const m = new UploadManager();
    const pick = [
      { name: "film.mp4", path: "/shoot/film.mp4", size: 150 * MB },
      { name: "scan.tif", path: "/shoot/scan.tif", size: 150 * MB },
      { name: "a.jpg", path: "/shoot/a.jpg", size: MB },
    ];
    await m.startUpload(request(pick, { uploadType: "edited" }));
    await finished(m);

    expect(s.to("/uploads/presign").flatMap((r) => names(r.body))).toEqual(["a.jpg"]);
    expect(s.to("/uploads/video/direct-upload").map((r) => (r.body as Body).file)).toEqual([{ name: "film.mp4", size: 150 * MB, mime_type: "video/mp4" }]);
    expect(s.calls("upload_video_tus")).toEqual([{ url: "http://video.test/tus/film.mp4", filePath: "/shoot/film.mp4", fileId: "stream-film.mp4" }]);
    expect(s.to("/uploads/multipart/initiate").map((r) => (r.body as Body).file)).toEqual([{ name: "scan.tif", size: 150 * MB, mime_type: "image/tiff" }]);
    expect(s.calls("upload_file_part").map((a) => [a.offset, a.length])).toEqual([
      [0, 100 * MB],
      [100 * MB, 50 * MB],
    ]);
    expect(s.calls("compress_to_temp")).toHaveLength(0); // Delivery sends the originals
    const complete = s.to("/uploads/complete").map((r) => r.body as Body);
    expect(complete).toHaveLength(1);
    expect(complete[0]?.completed_files).toEqual(["stream-film.mp4", "k/a.jpg"]);
  });

  it("never requests a file the gallery holds by name, whatever its case or folder, and counts it completed", async () => {
    const s = studio(["img_0002.JPG"]);
    const m = new UploadManager();
    const pick = photos(3, "C:\\Shoot\\Day 1");
    await m.startUpload(request(pick));
    await finished(m);
    expect(s.to("/uploads/presign").flatMap((r) => names(r.body))).toEqual(["IMG_0001.jpg", "IMG_0003.jpg"]);
    expect(m.getState().files.find((e) => e.name === "IMG_0002.jpg")).toMatchObject({ status: "completed", skippedExisting: true });
    expect((s.to("/uploads/complete")[0]?.body as Body).completed_files).toEqual(["k/IMG_0001.jpg", "k/IMG_0003.jpg"]);
    expect(m.getState().stats).toMatchObject({ total: 3, completed: 3 });
  });

  it("sends a RAW file's proof beside it for Delivery and names it in the photo's record", async () => {
    const s = studio();
    const m = new UploadManager();
    await m.startUpload(request([{ name: "DSC_1.NEF", path: "/shoot/DSC_1.NEF", size: 30 * MB }], { uploadType: "edited" }));
    await finished(m);
    expect(s.to("/uploads/presign").map((r) => (r.body as Body).files)).toEqual([
      [
        { name: "DSC_1.NEF", size: 30 * MB, mime_type: "image/x-nikon-nef" },
        { name: "DSC_1.proof.jpg", size: MB, mime_type: "image/jpeg" },
      ],
    ]);
    const complete = s.to("/uploads/complete")[0]?.body as Body;
    expect((complete.file_metadata as Body[])[0]).toMatchObject({ storage_key: "k/DSC_1.NEF", proof_storage_key: "k/DSC_1.proof.jpg" });
    expect(m.getState().stats).toMatchObject({ total: 1, completed: 1 });
    expect(s.cleaned()).toContain(`${TEMP}/DSC_1_proof_1.jpg`);
  });

  it.each([
    [
      "a refused file fails with the service's reason",
      () => ({ files: [], rejected_files: [{ name: "IMG_0001.jpg", error: "File type not allowed" }], upload_id: "S1" }),
      "File type not allowed",
    ],
    ["a file missing from the answer fails", () => ({ files: [{ name: "IMG_0001.jpg" }], upload_id: "S1" }), "Missing presigned URL for this file"],
    [
      "a refused request fails every file",
      () => {
        throw new Error("quota exceeded");
      },
      "Upload request failed: ",
    ],
  ])("%s, with no automatic retry", async (_label, answer, error) => {
    const s = studio();
    s.routes["/uploads/presign"] = answer;
    const m = new UploadManager();
    await m.startUpload(request(photos(1)));
    await finished(m);
    expect(m.getState().files[0]).toMatchObject({ status: "failed", attempts: 3 });
    expect(m.getState().files[0]?.error).toContain(error);
    expect(s.calls("upload_file")).toHaveLength(0);
  });

  it.each([
    [
      "a booking upload without a gallery",
      request(photos(1), { eventId: undefined, eventName: undefined }),
      "Collection (event_id) is required for booking uploads",
    ],
    [
      "unsupported files",
      request([...photos(1), { name: "notes.txt", path: "/n/notes.txt", size: 3 }, { name: "x", path: "/n/x", size: 1 }]),
      "Unsupported file type: notes.txt, x",
    ],
  ])("refuses %s", async (_label, req, message) => {
    const s = studio();
    await expect(new UploadManager().startUpload(req)).rejects.toThrow(message);
    expect(s.sent).toHaveLength(0);
  });
});

describe("a Review pick with videos", () => {
  it("sends the photos as Review, then the videos as Delivery, reported to their own sessions and counted as one upload", async () => {
    const s = studio();
    const m = new UploadManager();
    const pick = [...photos(2), { name: "clip.mov", path: "/shoot/clip.mov", size: 5 * MB }];
    const seenTotals = new Set<number>();
    const shownTypes = new Set<string>();
    m.subscribe(() => {
      const shown = m.getSnapshot();
      seenTotals.add(shown.sessionTotalFiles);
      if (shown.activeUploadContext) shownTypes.add(shown.activeUploadContext.uploadType);
    });
    await m.startUpload(request(pick));
    await finished(m);

    expect(s.sent.map((r) => r.path).filter((p) => p === "/uploads/presign" || p === "/uploads/video/direct-upload" || p === "/uploads/complete")).toEqual([
      "/uploads/presign",
      "/uploads/complete",
      "/uploads/video/direct-upload",
      "/uploads/complete",
    ]);
    expect((s.to("/uploads/video/direct-upload")[0]?.body as Body).upload_type).toBe("edited");
    expect(s.to("/uploads/complete").map((r) => r.body as Body)).toMatchObject([
      { upload_id: "S1", upload_type: "selection", completed_files: ["k/IMG_0001.jpg", "k/IMG_0002.jpg"] },
      { upload_id: "V-edited", upload_type: "edited", completed_files: ["stream-clip.mov"], file_count: 1 },
    ]);
    expect(s.calls("upload_video_simple")).toEqual([
      { url: "http://video.test/tus/clip.mov", filePath: "/shoot/clip.mov", fileId: "stream-clip.mov", contentType: "video/quicktime" },
    ]);
    expect(m.getState()).toMatchObject({ sessionTotalFiles: 3, stats: { total: 3, completed: 3 } });
    expect([...seenTotals]).toEqual([3]);
    // Shown as the Review upload the user chose, through the videos to the summary.
    expect([...shownTypes]).toEqual(["selection"]);
    expect(s.host.store.get("upload_session_params")).toBeNull();
  });

  it("goes as Delivery when the pick holds only videos", async () => {
    const s = studio();
    const m = new UploadManager();
    await m.startUpload(request([{ name: "clip.mp4", path: "/shoot/clip.mp4", size: MB }]));
    await finished(m);
    expect(s.to("/uploads/video/direct-upload").map((r) => (r.body as Body).upload_type)).toEqual(["edited"]);
    expect(s.to("/uploads/presign")).toHaveLength(0);
  });
});

describe("resuming after a restart", () => {
  const session = (over: Body = {}) => ({
    params: {
      uploadId: "S1",
      clientId: "c1",
      bookingId: "b1",
      eventId: "g1",
      uploadType: "selection",
      fileCount: 2,
      studioName: "Lens",
      watermarkEnabled: true,
      showPelgoLogo: false,
    },
    presignContext: { clientId: "c1", bookingId: "b1", eventId: "g1", uploadType: "selection" },
    sourceFiles: {},
    ...over,
  });

  it("refreshes stale addresses, skips what the service holds, sends the rest without asking, then completes", async () => {
    const s = studio();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    s.routes["/uploads/files/check"] = () => ({ uploaded: ["k/held.jpg"] });
    s.routes["/uploads/presign/refresh"] = (b) => ({ presigned_url: `http://storage.test/fresh/${String(b.storage_key)}`, expires_at: "2999-01-01T00:00:00Z" });
    const fourHoursAgo = Date.now() - 4 * 3600_000;
    s.host.store.set("upload_queue", {
      savedAt: fourHoursAgo,
      files: [
        entry({ id: "running", name: "a.jpg", storageKey: "k/a.jpg", status: "uploading", bytesSent: 400, presignedExpiresAt: undefined }),
        entry({ id: "held", name: "held.jpg", storageKey: "k/held.jpg", presignedExpiresAt: undefined }),
        entry({ id: "done", name: "done.jpg", storageKey: "k/done.jpg", status: "completed", bytesSent: 1000 }),
      ],
    });
    s.host.store.set("upload_session_params", session());
    const m = new UploadManager();
    await m.init();
    await finished(m);

    expect(s.to("/uploads/presign/refresh").map((r) => r.body)).toEqual([
      { upload_id: "session-1", storage_key: "k/a.jpg", size: 1000, mime_type: "image/jpeg" },
    ]);
    expect(
      s
        .calls("upload_file")
        .filter((a) => !String(a.fileId).startsWith("rendition-"))
        .map((a) => [a.fileId, a.url]),
    ).toEqual([["running", "http://storage.test/fresh/k/a.jpg"]]);
    expect((s.to("/uploads/complete")[0]?.body as Body).completed_files).toEqual(["k/a.jpg", "k/held.jpg", "k/done.jpg"]);
    expect(s.host.store.get("upload_session_params")).toBeNull();
  });

  it("aborts a multipart upload whose session a restart lost, and fails it at once", async () => {
    const s = studio();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    s.host.store.set("upload_queue", {
      savedAt: Date.now(),
      files: [
        entry({ id: "mp-1", name: "big.tif", storageKey: "k/big.tif", uploadMethod: "multipart", status: "uploading", presignedUrl: undefined }),
        entry({ id: "small", name: "a.jpg", storageKey: "k/a.jpg" }),
      ],
    });
    s.host.store.set("upload_session_params", session());
    const m = new UploadManager();
    await m.init();
    await finished(m);
    expect(s.to("/uploads/multipart/abort").map((r) => r.body)).toEqual([{ upload_id: "mp-1", storage_key: "k/big.tif" }]);
    expect(s.calls("upload_file_part")).toHaveLength(0);
    expect(m.getState().files.map((e) => [e.id, e.status, e.error])).toEqual([
      ["mp-1", "failed", "Large file upload session expired — remove and upload this file again"],
      ["small", "completed", undefined],
    ]);
    expect((s.to("/uploads/complete")[0]?.body as Body).failed_files).toBeUndefined(); // multipart entries report with their own completion
  });

  it("asks for new addresses of files whose refresh fails", async () => {
    const s = studio();
    s.routes["/uploads/presign/refresh"] = () => {
      throw new Error("upload session expired");
    };
    s.host.store.set("upload_queue", {
      savedAt: Date.now(),
      files: [entry({ id: "x", name: "x.jpg", presignedUrl: undefined, storageKey: undefined, sessionUploadId: undefined })],
    });
    s.host.store.set("upload_session_params", session());
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const m = new UploadManager();
    await m.init();
    await finished(m);
    expect(s.to("/uploads/presign").map((r) => [(r.body as Body).upload_id, names(r.body)])).toEqual([["S1", ["x.jpg"]]]);
    expect(m.getState().files[0]).toMatchObject({ status: "completed", storageKey: "k/x.jpg" });
  });

  it("finishes the report of a run stopped after its last transfer", async () => {
    const s = studio();
    s.host.store.set("upload_queue", { savedAt: Date.now(), files: [entry({ name: "a.jpg", storageKey: "k/a.jpg", status: "completed", bytesSent: 1000 })] });
    s.host.store.set("upload_session_params", session());
    const m = new UploadManager();
    await m.init();
    await finished(m);
    expect(s.to("/uploads/complete").map((r) => (r.body as Body).completed_files)).toEqual([["k/a.jpg"]]);
    expect(s.host.store.get("upload_session_params")).toBeNull();
  });

  it("shows a reported run with failures as it was, and sends nothing", async () => {
    const s = studio();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    s.host.store.set("upload_queue", {
      savedAt: Date.now(),
      files: [entry({ status: "failed", attempts: 3, error: "HTTP 500" }), entry({ status: "completed" })],
    });
    s.host.store.set("upload_session_params", session({ reported: ["selection"] }));
    const m = new UploadManager();
    await m.init();
    expect(m.getState()).toMatchObject({ isComplete: false, isUploading: false, stats: { failed: 1, completed: 1 } });
    expect(s.sent).toHaveLength(0);
  });

  it("discards a queue with unfinished entries but no session", async () => {
    const s = studio();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    s.host.store.set("upload_queue", { savedAt: Date.now(), files: [entry()] });
    const m = new UploadManager();
    await m.init();
    await m.queue.flush();
    expect(warn).toHaveBeenCalledWith("[UploadQueue] Discarding orphaned upload queue (no session context)");
    expect((s.host.store.get("upload_queue") as { files: unknown[] }).files).toEqual([]);
    expect(s.host.store.get("upload_session_params")).toBeNull();
    expect(s.calls("upload_file")).toHaveLength(0);
  });
});

describe("the end of an upload", () => {
  it("makes the gallery and the lists that count its files load again", async () => {
    const s = studio();
    dataCache.set(cacheKeys.galleryDetail("g1"), { _id: "g1", files: [] });
    dataCache.set(cacheKeys.galleryCollections("b1"), []);
    dataCache.set(cacheKeys.galleryDetail("other"), { _id: "other" });
    const m = new UploadManager();
    await m.startUpload(request(photos(2)));
    await finished(m);
    expect(s.to("/uploads/complete")).toHaveLength(1);
    expect(dataCache.has(cacheKeys.galleryDetail("g1"))).toBe(false);
    expect(dataCache.has(cacheKeys.galleryCollections("b1"))).toBe(false);
    expect(dataCache.has(cacheKeys.galleryDetail("other"))).toBe(true);
  });
});

describe("resuming a start the program ended in the middle of", () => {
  const pending = (n: number) => ({
    request: request(photos(n)),
    sourceFiles: Object.fromEntries(photos(n).map((f) => [f.name, { path: f.path, size: f.size }])),
    fileCount: n,
  });
  const stored = (s: ReturnType<typeof studio>) => s.host.store;

  it("prepares and presigns the whole pick again when nothing was queued, after sweeping what the ended run left", async () => {
    const s = studio();
    stored(s).set("upload_pending_pick", pending(3));
    const m = new UploadManager();
    await m.init();
    await finished(m);

    const order = s.host.calls.map((c) => c.cmd);
    expect(order.indexOf("sweep_temp_files")).toBeLessThan(order.indexOf("compress_to_temp"));
    expect(s.calls("sweep_temp_files")).toEqual([{ keep: [] }]);
    expect(s.to("/uploads/presign").map((r) => [(r.body as Body).upload_id, names(r.body)])).toEqual([
      [undefined, ["IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"]],
    ]);
    expect((s.to("/uploads/complete")[0]?.body as Body).file_count).toBe(3);
    expect(stored(s).get("upload_pending_pick")).toBeNull();
    expect(stored(s).get("upload_session_params")).toBeNull();
  });

  it("sends the stored entries in their session and prepares only the files that never got one, numbered by their place in the pick", async () => {
    const s = studio();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const pick = photos(120);
    const entries = pick.slice(0, 50).map((f, i) =>
      entry({
        name: f.name,
        path: `${TEMP}/${f.name}`,
        originalPath: f.path,
        storageKey: `k/${f.name}`,
        sessionUploadId: "S1",
        status: i < 20 ? "completed" : "queued",
      }),
    );
    stored(s).set("upload_queue", { savedAt: Date.now(), files: entries });
    stored(s).set("upload_session_params", {
      params: {
        uploadId: "S1",
        clientId: "c1",
        bookingId: "b1",
        eventId: "g1",
        uploadType: "selection",
        fileCount: 120,
        studioName: "Lens",
        watermarkEnabled: true,
        showPelgoLogo: false,
      },
      presignContext: { clientId: "c1", bookingId: "b1", eventId: "g1", uploadType: "selection" },
      sourceFiles: {},
    });
    stored(s).set("upload_pending_pick", pending(120));
    const m = new UploadManager();
    await m.init();
    await finished(m);

    expect(s.calls("sweep_temp_files")[0]?.keep).toEqual(entries.map((e) => e.path));
    expect(s.calls("compress_to_temp").map((a) => a.filePath)).toEqual(pick.slice(50).map((f) => f.path));
    expect(s.to("/uploads/presign").map((r) => [(r.body as Body).upload_id, names(r.body).length])).toEqual([
      ["S1", 50],
      ["S1", 20],
    ]);
    const sequences = m
      .getState()
      .files.filter((e) => e.photoMetadata)
      .map((e) => e.photoMetadata?.sequence);
    expect(sequences).toEqual(Array.from({ length: 70 }, (_, i) => i + 51));
    expect(m.getState().stats).toMatchObject({ total: 120, completed: 120 });
    expect(s.to("/uploads/complete").map((r) => (r.body as Body).file_count)).toEqual([120]);
    expect(stored(s).get("upload_pending_pick")).toBeNull();
  });

  it("cancel forgets the pick, so a restart after it starts nothing", async () => {
    const s = studio();
    const gate = deferred<unknown>();
    s.host.handlers.compress_to_temp = () => gate.promise;
    const m = new UploadManager();
    void m.startUpload(request(photos(2)));
    await vi.waitFor(() => expect(stored(s).get("upload_pending_pick")).toBeTruthy());
    await m.clearQueue();
    gate.resolve({ temp_path: `${TEMP}/late.jpg`, size: 1 });
    expect(stored(s).get("upload_pending_pick")).toBeNull();
  });
});

describe("retry, remove and cancel", () => {
  it("cancel during preparation aborts every multipart session and removes every temporary copy, also those finished after it", async () => {
    const s = studio();
    const gate = deferred<void>();
    const compress = s.host.handlers.compress_to_temp!;
    s.host.handlers.compress_to_temp = async (a) => {
      if (String(a.filePath).endsWith(".jpg")) await gate.promise;
      return compress(a);
    };
    const m = new UploadManager();
    const pick = [...photos(3), { name: "huge.tif", path: "/shoot/huge.tif", size: 200 * MB }];
    const started = m.startUpload(request(pick));
    await vi.waitFor(() => expect(s.to("/uploads/multipart/initiate")).toHaveLength(1));
    await m.clearQueue();
    gate.resolve();
    await started;
    await vi.waitFor(() => expect(s.cleaned()).toEqual(expect.arrayContaining(photos(3).map((f) => `${TEMP}/${f.name.replace(".jpg", "")}_1.jpg`))));

    expect(s.to("/uploads/multipart/abort").map((r) => r.body)).toEqual([{ upload_id: "mp-huge.tif", storage_key: "k/huge.tif" }]);
    expect(s.to("/uploads/presign")).toHaveLength(0);
    expect(s.calls("upload_file")).toHaveLength(0);
    expect(s.host.store.get("upload_session_params")).toBeNull();
    expect(m.getState()).toMatchObject({ isUploading: false, files: [], preparingStatus: null });
  });

  it("Retry All without a stored session says the session expired", async () => {
    studio();
    const m = new UploadManager();
    await m.retryFailed();
    expect(m.getState().preparingStatus).toBe("Upload session expired — cancel and start a new upload");
  });

  it("Retry All prepares a failed file again from its original when its copy is gone, then sends it", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const s = studio();
    let storageDown = true;
    s.host.handlers.upload_file = (a) =>
      storageDown && !String(a.fileId).startsWith("rendition") ? { success: false, error: "HTTP 500: down" } : { success: true };
    s.routes["/uploads/presign/refresh"] = (b) => ({ presigned_url: `http://storage.test/again/${String(b.storage_key)}` });
    const m = new UploadManager();
    await m.startUpload(request(photos(1)));
    await vi.runAllTimersAsync();
    await vi.waitFor(() => expect(m.getState().isComplete).toBe(true));
    await m.settled();
    expect(m.getState().files[0]).toMatchObject({ status: "failed", error: "HTTP 500: down" });
    expect(s.cleaned()).not.toContain(`${TEMP}/IMG_0001_1.jpg`); // kept for the retry
    expect(s.host.store.get("upload_session_params")).toMatchObject({ params: { uploadId: "S1" } });

    storageDown = false;
    s.host.handlers.path_exists = (a) => !String(a.path).startsWith(TEMP);
    await m.retryFailed();
    await vi.runAllTimersAsync();
    await vi.waitFor(() => expect(m.getState().stats.completed).toBe(1));
    await m.settled();
    expect(s.calls("compress_to_temp")).toHaveLength(2);
    expect(s.to("/uploads/complete")).toHaveLength(2);
    expect(s.host.store.get("upload_session_params")).toBeNull();
    expect(m.getState()).toMatchObject({ isRetrying: false, isComplete: true, preparingStatus: null });
  });

  it("removing the last entry cleans its copy and forgets the session", async () => {
    const s = studio();
    s.host.handlers.upload_file = () => ({ success: false, error: "HTTP 403: AccessDenied" });
    s.routes["/uploads/presign"] = () => ({ upload_id: "S1", files: [], rejected_files: [{ name: "IMG_0001.jpg", error: "Too large" }] });
    const m = new UploadManager();
    await m.startUpload(request(photos(1)));
    await finished(m);
    await m.removeFile(m.getState().files[0]!.id);
    expect(s.cleaned()).toContain(`${TEMP}/IMG_0001_1.jpg`);
    expect(s.host.store.get("upload_session_params")).toBeNull();
    expect(m.getState()).toMatchObject({ files: [], isComplete: false, sessionTotalFiles: 0 });
  });
});

describe("a Review pick with videos whose video start fails", () => {
  it("ends with the failed video and keeps the session for a retry", async () => {
    const s = studio();
    s.routes["/uploads/video/direct-upload"] = () => {
      throw new Error("video service down");
    };
    const m = new UploadManager();
    await m.startUpload(request([...photos(1), { name: "clip.mov", path: "/shoot/clip.mov", size: MB }]));
    await finished(m);
    expect(m.getState().files.map((e) => [e.name, e.status, e.uploadType])).toEqual([
      ["IMG_0001.jpg", "completed", "selection"],
      ["clip.mov", "failed", "edited"],
    ]);
    expect(m.getState().files[1]?.error).toContain("video service down");
    expect(s.to("/uploads/video/direct-upload")).toHaveLength(1);
    expect(s.host.store.get("upload_session_params")).toMatchObject({ params: { uploadId: "S1" }, reported: ["selection", "edited"] });

    await m.retryFailed();
    expect(s.to("/uploads/presign").flatMap((r) => names(r.body))).toEqual(["IMG_0001.jpg"]); // a video is never presigned
    expect(m.getState().files[1]?.status).toBe("failed");
  });
});

describe("starts that overlap", () => {
  it("ignores a second start while one runs, and a cancel before the first request stops the start", async () => {
    const s = studio();
    const m = new UploadManager();
    const first = m.startUpload(request(photos(2)));
    const second = m.startUpload(request(photos(5, "/other")));
    await Promise.all([first, second]);
    await finished(m);
    expect(s.to("/uploads/presign").flatMap((r) => names(r.body))).toEqual(["IMG_0001.jpg", "IMG_0002.jpg"]);

    const third = m.startUpload(request(photos(3)));
    await m.clearQueue();
    await third;
    expect(s.to("/uploads/presign")).toHaveLength(1);
    expect(m.getState()).toMatchObject({ isUploading: false, files: [] });
  });
});

describe("a run that ended with failures", () => {
  it("is reported once: a restart shows it without reporting again", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const s = studio();
    s.host.handlers.upload_file = (a) => (a.fileId && String(a.url).includes("IMG_0002") ? { success: false, error: "HTTP 500: down" } : { success: true });
    const m = new UploadManager();
    await m.startUpload(request(photos(2)));
    await vi.runAllTimersAsync();
    await vi.waitFor(() => expect(m.getState().isComplete).toBe(true));
    await m.settled();
    expect(s.to("/uploads/complete").map((r) => r.body)).toMatchObject([{ completed_files: ["k/IMG_0001.jpg"], failed_files: ["k/IMG_0002.jpg"] }]);

    vi.spyOn(console, "warn").mockImplementation(() => {});
    const restarted = new UploadManager();
    await restarted.init();
    await restarted.settled();
    expect(s.to("/uploads/complete")).toHaveLength(1);
    expect(restarted.getState().stats).toMatchObject({ completed: 1, failed: 1 });
  });
});

describe("failures after the transfers", () => {
  const fail = () => {
    throw new Error("down");
  };
  it.each([
    ["the report of the upload", (s: ReturnType<typeof studio>) => (s.routes["/uploads/complete"] = fail)],
    ["the rendition addresses", (s: ReturnType<typeof studio>) => (s.routes["/uploads/renditions/presign"] = fail)],
    ["making renditions", (s: ReturnType<typeof studio>) => (s.host.handlers.make_renditions_to_temp = fail)],
    [
      "a rendition upload",
      (s: ReturnType<typeof studio>) => (s.host.handlers.upload_file = (a) => ({ success: !String(a.fileId).startsWith("rendition-"), error: "HTTP 500" })),
    ],
    ["cleaning temporary files", (s: ReturnType<typeof studio>) => (s.host.handlers.cleanup_temp_files = fail)],
  ])("a failure of %s never fails the upload", async (_label, breakIt) => {
    const s = studio();
    breakIt(s);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const m = new UploadManager();
    await m.startUpload(request(photos(2)));
    await finished(m);
    expect(m.getState().stats).toMatchObject({ completed: 2, failed: 0 });
    expect(s.host.store.get("upload_session_params")).toBeNull();
  });

  it("a rendition without an address abandons that photo only", async () => {
    const s = studio();
    s.routes["/uploads/renditions/presign"] = (b) => ({
      files: (b.storage_keys as string[]).map((storage_key, i) => ({
        storage_key,
        renditions: (i === 0 ? ["small"] : ["small", "large"]).map((name) => ({ name, presigned_url: `http://storage.test/r/${name}` })),
      })),
    });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const m = new UploadManager();
    await m.startUpload(request(photos(2)));
    await finished(m);
    expect(s.to("/uploads/renditions/complete").map((r) => r.body)).toEqual([{ storage_keys: ["k/IMG_0002.jpg"] }]);
    expect(s.cleaned()).toEqual(expect.arrayContaining([`${TEMP}/IMG_0001_1_r-small.jpg`, `${TEMP}/IMG_0001_1_r-large.jpg`]));
  });

  it("a large file whose multipart start fails becomes a failed entry with the service's error", async () => {
    const s = studio();
    s.routes["/uploads/multipart/initiate"] = () => {
      throw new Error("multipart disabled");
    };
    const m = new UploadManager();
    await m.startUpload(request([{ name: "big.tif", path: "/shoot/big.tif", size: 120 * MB }], { uploadType: "edited" }));
    await finished(m);
    expect(m.getState().files[0]).toMatchObject({ status: "failed", uploadMethod: "multipart", attempts: 3 });
    expect(m.getState().files[0]?.error).toContain("multipart disabled");
    expect(m.getState().files[0]?.id).toMatch(/^\d+-\d+-mp-big\.tif$/);
  });
});
