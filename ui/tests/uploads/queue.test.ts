import { afterEach, describe, expect, it, vi } from "vitest";
import { UploadQueue } from "../../src/uploads/UploadQueue";
import { isExpiryError, isSignatureError } from "../../src/uploads/errorClasses";
import type { QueueEntry } from "../../src/uploads/types";
import { MB, deferred, entry, road } from "./harness";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** A queue with callbacks that record every progress copy and every completion. */
function queueOf() {
  const q = new UploadQueue();
  const completions: QueueEntry[][] = [];
  const progress: QueueEntry[][] = [];
  q.setCallbacks(
    (f) => progress.push(f),
    (f) => completions.push(f),
  );
  return { q, completions, progress };
}

const status = (q: UploadQueue) => q.getFiles().map((e) => e.status);

describe("error classes", () => {
  it.each([
    ["<Code>ExpiredRequest</Code>", true, true],
    ["HTTP 400 Bad Request: Request has EXPIRED", true, true],
    ["ExpiredToken", true, true],
    ["Signature expired: is now earlier than", true, true],
    ["AccessDenied: URL expired", true, true],
    ["HTTP 403 Forbidden: <Message>Request expired at 12:00</Message>", true, true],
    ["AccessDenied", false, false],
    ["HTTP 403 Forbidden: quota", false, false],
    ["SignatureDoesNotMatch", false, true],
    ["AuthorizationQueryParametersError", false, true],
    ["Request failed: connection reset", false, false],
  ])("%s", (text, expiry, signature) => {
    expect(isExpiryError(text)).toBe(expiry);
    expect(isSignatureError(text)).toBe(signature);
  });
});

describe("UploadQueue transfers", () => {
  it("sends a 250 MB file as parts of 100, 100 and 50 MB at their offsets, then completes it with the ETags in order", async () => {
    const r = road({
      upload_file_part: (a) => ({ file_id: a.fileId, success: true, etag: `etag-${Number(a.offset) / MB}`, error: null }),
    });
    r.routes["/uploads/multipart/part-url"] = (b) => ({ presigned_url: `http://storage.test/part/${String(b.part_number)}` });
    const { q, completions } = queueOf();
    const metadata = { storage_key: "big-key", file_name: "big.tif", width: 9000, height: 6000 };
    q.addFiles([
      entry({
        id: "mp-1",
        name: "big.tif",
        path: "/photos/big.tif",
        size: 250 * MB,
        contentType: "image/tiff",
        uploadMethod: "multipart",
        presignedUrl: undefined,
        multipartSession: { upload_id: "mp-1", storage_key: "big-key", part_size: 100 * MB },
        photoMetadata: metadata,
      }),
    ]);
    q.start();
    await vi.waitFor(() => expect(completions).toHaveLength(1));

    expect(r.calls("upload_file_part")).toEqual([
      { url: "http://storage.test/part/1", filePath: "/photos/big.tif", fileId: "mp-1", offset: 0, length: 100 * MB, contentType: "image/tiff" },
      { url: "http://storage.test/part/2", filePath: "/photos/big.tif", fileId: "mp-1", offset: 100 * MB, length: 100 * MB, contentType: "image/tiff" },
      { url: "http://storage.test/part/3", filePath: "/photos/big.tif", fileId: "mp-1", offset: 200 * MB, length: 50 * MB, contentType: "image/tiff" },
    ]);
    expect(r.to("/uploads/multipart/part-url").map((s) => s.body)).toEqual(
      [1, 2, 3].map((n) => ({ upload_id: "mp-1", part_number: n, storage_key: "big-key" })),
    );
    expect(r.to("/uploads/multipart/complete").map((s) => s.body)).toEqual([
      {
        upload_id: "mp-1",
        storage_key: "big-key",
        parts: [
          { part_number: 1, etag: "etag-0" },
          { part_number: 2, etag: "etag-100" },
          { part_number: 3, etag: "etag-200" },
        ],
        file_metadata: metadata,
      },
    ]);
    expect(completions[0]?.[0]).toMatchObject({ status: "completed", bytesSent: 250 * MB });
  });

  it("fails a part without an ETag with its number and sends no completion", async () => {
    vi.useFakeTimers();
    const r = road({ upload_file_part: (a) => ({ file_id: a.fileId, success: true, etag: Number(a.offset) > 0 ? null : "e1" }) });
    r.routes["/uploads/multipart/part-url"] = () => ({ presigned_url: "http://storage.test/part" });
    const { q } = queueOf();
    q.addFiles([entry({ size: 20, uploadMethod: "multipart", multipartSession: { upload_id: "u", storage_key: "k", part_size: 10 } })]);
    q.start();
    await vi.runAllTimersAsync();
    expect(q.getFiles()[0]).toMatchObject({ status: "failed", attempts: 3, error: "Part 2 upload failed" });
    expect(r.to("/uploads/multipart/complete")).toHaveLength(0);
  });

  it.each([
    ["at the threshold goes by tus", 500, "upload_video_tus"],
    ["below the threshold goes as one form", 501, "upload_video_simple"],
    ["without a threshold goes as one form", undefined, "upload_video_simple"],
  ])("a video %s", async (_label, threshold, command) => {
    const r = road({
      upload_video_tus: (a) => ({ file_id: a.fileId, success: true }),
      upload_video_simple: (a) => ({ file_id: a.fileId, success: true }),
    });
    const { q, completions } = queueOf();
    q.addFiles([entry({ id: "stream-1", size: 500, uploadMethod: "stream", tusThresholdBytes: threshold, contentType: "video/mp4" })]);
    q.start();
    await vi.waitFor(() => expect(completions).toHaveLength(1));
    expect(r.host.calls.filter((c) => c.cmd.startsWith("upload_video")).map((c) => c.cmd)).toEqual([command]);
  });

  it("takes the host's progress events for the running entry only", async () => {
    const gate = deferred<unknown>();
    const r = road({ upload_video_tus: () => gate.promise });
    await new UploadQueue().init(); // a second listener on the same window changes nothing
    const { q } = queueOf();
    await q.init();
    q.addFiles([entry({ id: "v1", size: 100, uploadMethod: "stream", tusThresholdBytes: 1 }), entry({ id: "other", status: "failed" })]);
    q.start();
    await vi.waitFor(() => expect(r.calls("upload_video_tus")).toHaveLength(1));
    r.host.emit("upload-progress", { file_id: "v1", bytes_sent: 40, total_bytes: 100 });
    r.host.emit("upload-progress", { file_id: "other", bytes_sent: 99, total_bytes: 100 });
    expect(q.getFiles().map((e) => e.bytesSent)).toEqual([40, 0]);
    gate.resolve({ success: true });
    await vi.waitFor(() => expect(q.getFiles()[0]?.bytesSent).toBe(100));
  });

  it("never runs more than 6 transfers at once", async () => {
    const gates: ReturnType<typeof deferred<unknown>>[] = [];
    road({
      upload_file: () => {
        const g = deferred<unknown>();
        gates.push(g);
        return g.promise;
      },
    });
    const { q, completions } = queueOf();
    q.addFiles(Array.from({ length: 9 }, () => entry()));
    q.start();
    await vi.waitFor(() => expect(gates).toHaveLength(6));
    expect(q.getStats()).toMatchObject({ uploading: 6, queued: 3 });
    gates[0]?.resolve({ success: true });
    await vi.waitFor(() => expect(gates).toHaveLength(7));
    expect(q.getStats()).toMatchObject({ uploading: 6, queued: 2, completed: 1 });
    for (let i = 1; i < 9; i++) {
      await vi.waitFor(() => expect(gates.length).toBeGreaterThan(i));
      gates[i]?.resolve({ success: true });
    }
    await vi.waitFor(() => expect(completions).toHaveLength(1));
  });
});

describe("UploadQueue addresses", () => {
  it.each(["HTTP 400 Bad Request: Request has expired", "<Error><Code>AccessDenied</Code><Message>REQUEST HAS EXPIRED</Message></Error>"])(
    "a PUT failing with %j is refreshed and sent again at once, counting no attempt",
    async (error) => {
      const r = road({
        upload_file: (a) => (a.url === "http://storage.test/fresh" ? { success: true } : { success: false, error }),
      });
      const { q, completions } = queueOf();
      const refresher = vi.fn(async () => ({ presignedUrl: "http://storage.test/fresh", expiresAt: "2999-01-01T00:00:00Z", storageKey: "key-new" }));
      q.setUrlRefresher(refresher);
      q.addFiles([entry({ id: "a" })]);
      q.start();
      await vi.waitFor(() => expect(completions).toHaveLength(1));
      expect(refresher).toHaveBeenCalledTimes(1);
      expect(r.calls("upload_file").map((a) => a.url)).toEqual([expect.stringContaining("/put/"), "http://storage.test/fresh"]);
      expect(q.getFiles()[0]).toMatchObject({ status: "completed", attempts: 0, storageKey: "key-new", presignedExpiresAt: "2999-01-01T00:00:00Z" });
    },
  );

  it("counts an attempt and backs off when the refresh of an expired address fails", async () => {
    vi.useFakeTimers();
    const r = road({ upload_file: () => ({ success: false, error: "ExpiredRequest" }) });
    const { q } = queueOf();
    q.setUrlRefresher(async () => null);
    q.addFiles([entry()]);
    q.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(q.getFiles()[0]).toMatchObject({ status: "queued", attempts: 1 });
    expect(r.calls("upload_file")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1999);
    expect(r.calls("upload_file")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.calls("upload_file")).toHaveLength(2);
  });

  it("refreshes a stale address before sending, and an answer of 'already uploaded' completes without sending", async () => {
    const r = road();
    const { q, completions } = queueOf();
    const soon = new Date(Date.now() + 60_000).toISOString();
    q.setUrlRefresher(async (e) => (e.id === "gone" ? { alreadyUploaded: true } : { presignedUrl: "http://storage.test/renewed" }));
    q.addFiles([entry({ id: "stale", presignedExpiresAt: soon }), entry({ id: "gone", presignedExpiresAt: soon })]);
    q.start();
    await vi.waitFor(() => expect(completions).toHaveLength(1));
    expect(r.calls("upload_file").map((a) => [a.fileId, a.url])).toEqual([["stale", "http://storage.test/renewed"]]);
    expect(status(q)).toEqual(["completed", "completed"]);
  });

  it("fails an entry without an address", async () => {
    vi.useFakeTimers();
    road();
    const { q } = queueOf();
    q.addFiles([entry({ presignedUrl: undefined })]);
    q.start();
    await vi.runAllTimersAsync();
    expect(q.getFiles()[0]).toMatchObject({ status: "failed", error: "Missing presigned URL — was the presign request successful?" });
  });
});

describe("UploadQueue retries and completion", () => {
  it("backs off 2 s then 4 s, fails on the third failure, and Retry All re-queues with 0 attempts", async () => {
    vi.useFakeTimers();
    let storageDown = true;
    const r = road({ upload_file: () => (storageDown ? { success: false, error: "HTTP 500 Internal Server Error: boom" } : { success: true }) });
    const { q, completions } = queueOf();
    q.setUrlRefresher(async () => ({ presignedUrl: "http://storage.test/again" }));
    q.addFiles([entry({ id: "f" })]);
    q.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(q.getFiles()[0]).toMatchObject({ status: "queued", attempts: 1 });
    await vi.advanceTimersByTimeAsync(2000);
    expect(q.getFiles()[0]).toMatchObject({ status: "queued", attempts: 2 });
    await vi.advanceTimersByTimeAsync(3999);
    expect(r.calls("upload_file")).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(q.getFiles()[0]).toMatchObject({ status: "failed", attempts: 3, error: "HTTP 500 Internal Server Error: boom" });
    expect(completions).toHaveLength(1);

    storageDown = false;
    await q.retryFailed();
    await vi.advanceTimersByTimeAsync(0);
    expect(r.calls("upload_file").at(-1)?.url).toBe("http://storage.test/again");
    expect(q.getFiles()[0]).toMatchObject({ status: "completed", attempts: 0, error: undefined });
    expect(completions).toHaveLength(2);
  });

  it.each([
    [
      "a multipart entry gets the expired-session text",
      { uploadMethod: "multipart" as const, error: "Part 2 upload failed" },
      "failed",
      "Part 2 upload failed",
    ],
    [
      "a multipart entry without an error gets it",
      { uploadMethod: "multipart" as const, error: undefined },
      "failed",
      "Large file upload session expired — remove and upload this file again",
    ],
    ["an entry whose preparation failed stays", { error: "Could not re-prepare file: gone" }, "failed", "Could not re-prepare file: gone"],
    [
      "an entry whose original is missing stays",
      { error: "Original file not found — re-add from source folder" },
      "failed",
      "Original file not found — re-add from source folder",
    ],
    ["an entry without an address stays", { presignedUrl: undefined, error: "x" }, "failed", "Failed to refresh upload URL"],
    ["an entry whose refresh failed is still sent with its address", { error: "HTTP 500" }, "completed", undefined],
  ])("Retry: %s", async (_label, over, expected, error) => {
    road();
    const { q } = queueOf();
    q.setUrlRefresher(async () => null);
    q.addFiles([entry({ status: "failed", attempts: 3, ...over })]);
    await q.retryFailed();
    await vi.waitFor(() => expect(q.getFiles()[0]?.status).toBe(expected));
    expect(q.getFiles()[0]?.error).toBe(error);
  });

  it("retries one entry by id and leaves the others failed", async () => {
    road();
    const { q } = queueOf();
    q.setUrlRefresher(async () => ({ presignedUrl: "http://storage.test/x" }));
    q.addFiles([entry({ id: "one", status: "failed" }), entry({ id: "two", status: "failed" })]);
    await q.retryFile("one");
    await vi.waitFor(() => expect(status(q)).toEqual(["completed", "failed"]));
  });

  it("fires completion exactly once, after the pipeline is sealed, and again only after new work", async () => {
    const gate = deferred<unknown>();
    road({ upload_file: (a) => (a.fileId === "slow" ? gate.promise : { success: true }) });
    const { q, completions } = queueOf();
    q.beginPipeline();
    q.addFiles([entry({ id: "fast" })]);
    q.start();
    await vi.waitFor(() => expect(status(q)).toEqual(["completed"]));
    expect(completions).toHaveLength(0); // the pipeline is still open

    q.addFiles([entry({ id: "slow" })]);
    q.start();
    q.sealPipeline();
    expect(completions).toHaveLength(0); // sealed, but a transfer still runs
    gate.resolve({ success: true });
    await vi.waitFor(() => expect(completions).toHaveLength(1));
    q.finishIfAllDone();
    q.sealPipeline();
    q.start();
    expect(completions).toHaveLength(1);
    expect(completions[0]?.map((e) => e.id)).toEqual(["fast", "slow"]);

    q.addFiles([entry({ id: "later" })]);
    q.start();
    await vi.waitFor(() => expect(completions).toHaveLength(2));
  });

  it("marks entries the service holds as completed by storage key", () => {
    road();
    const { q } = queueOf();
    q.addFiles([
      entry({ storageKey: "k1", status: "failed", attempts: 3, error: "x" }),
      entry({ storageKey: "k2" }),
      entry({ storageKey: "k3", status: "completed" }),
    ]);
    expect(q.markStorageKeysUploaded(new Set(["k1", "k3"]))).toBe(1);
    expect(q.getFiles()[0]).toMatchObject({ status: "completed", bytesSent: 1000, attempts: 0, error: undefined });
  });
});

describe("UploadQueue storage and cancel", () => {
  it("stores the list after every change, with the time of storing", async () => {
    const r = road();
    const seen: string[][] = [];
    r.host.handlers["shell:store.set"] = (a) => {
      if (a.key === "upload_queue") seen.push((a.value as { files: QueueEntry[] }).files.map((e) => `${e.id}:${e.status}`));
      r.host.store.set(String(a.key), a.value);
    };
    const { q, completions } = queueOf();
    q.addFiles([entry({ id: "a" })]);
    await q.flush();
    q.start();
    await vi.waitFor(() => expect(completions).toHaveLength(1));
    await q.flush();
    expect(seen[0]).toEqual(["a:queued"]);
    expect(seen).toContainEqual(["a:uploading"]);
    expect(seen.at(-1)).toEqual(["a:completed"]);
    expect(r.stored()?.savedAt).toBeGreaterThan(Date.now() - 60_000);

    q.removeFile("a");
    await q.flush();
    expect(r.stored()?.files).toEqual([]);
  });

  it("loads a stored queue: running entries become queued with 0 bytes and lose their multipart session", async () => {
    const r = road();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    r.host.store.set("upload_queue", {
      savedAt: 1234,
      files: [
        entry({ id: "u1", status: "uploading", bytesSent: 500 }),
        entry({
          id: "u2",
          status: "uploading",
          bytesSent: 900,
          uploadMethod: "multipart",
          multipartSession: { upload_id: "m", storage_key: "k", part_size: 5 },
        }),
        entry({ id: "done", status: "completed", bytesSent: 1000 }),
        { nonsense: true },
      ],
    });
    const q = new UploadQueue();
    await q.init();
    expect(q.getFiles().map((e) => [e.id, e.status, e.bytesSent, e.multipartSession])).toEqual([
      ["u1", "queued", 0, undefined],
      ["u2", "queued", 0, undefined],
      ["done", "completed", 1000, undefined],
    ]);
    expect(warn).toHaveBeenCalledWith("[UploadQueue] Resuming incomplete upload — presigned URLs will refresh before retry");
  });

  it("cancel raises the generation: a transfer still running changes nothing of the new upload", async () => {
    const gate = deferred<unknown>();
    road({ upload_file: () => gate.promise });
    const { q, completions } = queueOf();
    q.addFiles([entry({ id: "old" })]);
    q.start();
    const before = q.getGeneration();
    q.cancel();
    expect(q.getGeneration()).toBe(before + 1);
    q.addFiles([entry({ id: "stale-generation" })], before);
    q.addFiles([entry({ id: "new" }), entry({ id: "held", status: "completed" })], before + 1);
    gate.resolve({ success: true });
    await new Promise((r) => setTimeout(r, 0));
    expect(q.getFiles().map((e) => [e.id, e.status])).toEqual([
      ["new", "queued"],
      ["held", "completed"],
    ]);
    expect(completions).toHaveLength(0);
  });

  it.each([
    ["between parts", 250 * MB, 1],
    ["after the last part", 100 * MB, 1],
  ])("a multipart upload cancelled %s sends no further part and never completes", async (_, size, partsSent) => {
    const gate = deferred<unknown>();
    const r = road({ upload_file_part: () => gate.promise });
    r.routes["/uploads/multipart/part-url"] = (b) => ({ presigned_url: `http://storage.test/part/${String(b.part_number)}` });
    const { q } = queueOf();
    q.addFiles([
      entry({
        id: "mp-1",
        size,
        uploadMethod: "multipart",
        presignedUrl: undefined,
        multipartSession: { upload_id: "mp-1", storage_key: "big-key", part_size: 100 * MB },
      }),
    ]);
    q.start();
    await vi.waitFor(() => expect(r.calls("upload_file_part")).toHaveLength(1));
    q.cancel();
    gate.resolve({ success: true, etag: "etag-1" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(r.to("/uploads/multipart/part-url")).toHaveLength(partsSent);
    expect(r.calls("upload_file_part")).toHaveLength(partsSent);
    expect(r.to("/uploads/multipart/complete")).toEqual([]);
  });
});
