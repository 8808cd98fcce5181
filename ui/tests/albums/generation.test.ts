// The generation pipeline against a local service: analysis with one retry, the layout job's
// outcomes, cancellation, and one generation at a time.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { AlbumGenerateCancelledError, cancelAlbumGeneration, generateAlbum, type GenerationProgress } from "../../src/albums/screens/generateAlbum";
import type { GenerationJob, GenerationRequest, PickerPhoto } from "../../src/service/endpoints/albums";
import { signInAgainst, startLocalService, type Answer, type LocalService } from "../support/localService";

const base = "/bookings/b1/albums/a1";
const request: GenerationRequest = {
  selected_photo_ids: ["p1", "p2"],
  max_pages: 20,
  album_size: { preset: "10x10", width_in: 10, height_in: 10, orientation: "square" },
  options: { prefer_spreads: true, include_cover: true, style: "classic" },
  wait_for_analysis: false,
};
const photo = (id: string, analysis_status?: PickerPhoto["analysis_status"]) => ({
  photo_id: id,
  file_name: `${id}.jpg`,
  storage_key: `k/${id}`,
  analysis_status,
});
const album = { title: "A", spreads: [] };
const photos = [{ id: "p1", storage_key: "k/p1" }];

describe("album generation", { timeout: 30_000 }, () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => signInAgainst(service));

  /** Photo list answers in turn (the last one repeats), and a job whose statuses come in turn. */
  const serve = (lists: ReturnType<typeof photo>[][], jobs: GenerationJob[]) => {
    let list = 0;
    let job = 0;
    service.routes.set(`GET ${base}/photos`, () => ({ status: 200, body: { photos: lists[Math.min(list++, lists.length - 1)] } }));
    service.routes.set(`POST ${base}/analyze`, () => ({ status: 200, body: {} }));
    service.routes.set(`POST ${base}/generate`, () => ({ status: 200, body: { job_id: "j1", warnings: ["Few photos"] } }));
    service.routes.set(`GET ${base}/generate/jobs/j1`, (): Answer => ({ status: 200, body: jobs[Math.min(job++, jobs.length - 1)] }));
    service.routes.set(`POST ${base}/cancel`, () => ({ status: 200, body: {} }));
  };
  const posted = (path: string) => service.calls.filter((c) => c.method === "POST" && c.path === `${base}${path}`).map((c) => JSON.parse(c.body) as unknown);

  it("analyses what is pending, then polls the job to its album", async () => {
    serve(
      [
        [photo("p1", "ready"), photo("p2"), photo("p3")],
        [photo("p1", "ready"), photo("p2", "skipped")],
      ],
      [{ status: "queued" }, { status: "running" }, { status: "completed", album, photos }],
    );
    const progress: GenerationProgress[] = [];
    const warnings: string[][] = [];
    const made = await generateAlbum("b1", "a1", request, { onProgress: (p) => progress.push(p), onWarnings: (w) => warnings.push(w) });
    expect(made).toEqual({ album, photos, warnings: ["Few photos"] });
    expect(posted("/analyze")).toEqual([{ selected_photo_ids: ["p2"], reanalyze: false }]);
    expect(posted("/generate")).toEqual([{ ...request, async: true }]);
    expect(warnings).toEqual([["Few photos"]]);
    expect(progress.map((p) => `${p.phase}: ${p.message}`)).toEqual([
      "analyze: Analyzing photos (1/2)…",
      "analyze: Photos analyzed (2/2)",
      "layout: Starting album layout…",
      "layout: Queued for layout generation…",
      "layout: Generating album layout…",
    ]);
  });

  it("re-posts failed photos once, then gives up with their count", async () => {
    serve(
      [
        [photo("p1"), photo("p2")],
        [photo("p1", "failed"), photo("p2", "ready")],
        [photo("p1", "failed"), photo("p2", "ready")],
      ],
      [],
    );
    await expect(generateAlbum("b1", "a1", request)).rejects.toThrow("Analysis failed for 1 photo(s). Deselect them or try again later.");
    expect(posted("/analyze")).toEqual([
      { selected_photo_ids: ["p1", "p2"], reanalyze: false },
      { selected_photo_ids: ["p1"], reanalyze: false },
    ]);
  });

  it.each([
    [{ status: "failed", error: "Layout Cancelled by user" }, "Album generation cancelled", AlbumGenerateCancelledError],
    [{ status: "failed", error: "Not enough photos" }, "Not enough photos", Error],
    [{ status: "failed" }, "Album generation failed", Error],
    [{ status: "completed", album }, "Album generation completed but result was empty", Error],
  ] as const)("a job ending %o raises %s", async (job, message, kind) => {
    serve([[photo("p1", "ready"), photo("p2", "ready")]], [job]);
    const failure = generateAlbum("b1", "a1", request);
    await expect(failure).rejects.toThrow(message);
    await expect(failure).rejects.toBeInstanceOf(kind);
  });

  it("refuses a selection the album does not have", async () => {
    serve([[photo("p9", "ready")]], []);
    await expect(generateAlbum("b1", "a1", request)).rejects.toThrow("No selected photos found — refresh the photo picker.");
    expect(posted("/analyze")).toEqual([]);
  });

  it("runs one generation at a time, and cancelling aborts it and tells the service the job", async () => {
    serve([[photo("p1", "ready"), photo("p2", "ready")]], [{ status: "running" }]);
    const controller = new AbortController();
    const first = generateAlbum("b1", "a1", request, {
      signal: controller.signal,
      onProgress: (p) => {
        if (p.message === "Generating album layout…") {
          controller.abort();
          void cancelAlbumGeneration();
        }
      },
    });
    await expect(generateAlbum("b1", "a1", request)).rejects.toThrow("Album generation is already in progress for this album.");
    await expect(first).rejects.toBeInstanceOf(AlbumGenerateCancelledError);
    await expect.poll(() => posted("/cancel")).toEqual([{ selected_photo_ids: ["p1", "p2"], generate_job_id: "j1" }]);
    // The record is gone: the next generation may start.
    serve([[photo("p1", "ready"), photo("p2", "ready")]], [{ status: "completed", album, photos }]);
    await expect(generateAlbum("b1", "a1", request)).resolves.toMatchObject({ album });
  });
});
