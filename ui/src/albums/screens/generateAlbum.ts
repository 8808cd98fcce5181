// Album generation: make sure the selected photos are analysed, then run the service's layout job.
import {
  analyzePhotos,
  cancelGeneration,
  getGenerationJob,
  listAlbumPhotos,
  startGeneration,
  type GeneratedAlbum,
  type GenerationRequest,
  type PickerPhoto,
} from "../../service/endpoints/albums";
import { FIRST_WAIT_MS, nextWait, wait } from "./backoff";

export class AlbumGenerateCancelledError extends Error {
  constructor() {
    super("Album generation cancelled");
    this.name = "AlbumGenerateCancelledError";
  }
}

export type GenerationPhase = "analyze" | "layout";

export interface GenerationProgress {
  phase: GenerationPhase;
  message: string;
}

export interface GenerateOptions {
  onProgress?: (p: GenerationProgress) => void;
  onWarnings?: (warnings: string[]) => void;
  signal?: AbortSignal;
  fileType?: string;
}

const ANALYSIS_LIMIT_MS = 900_000;
const LAYOUT_LIMIT_MS = 600_000;

const plural = (n: number) => (n === 1 ? "" : "s");
const analysed = (p: PickerPhoto) => p.analysis_status === "ready" || p.analysis_status === "skipped";

/** The one generation in flight on the service, so that it can be cancelled from anywhere. */
let inFlight: { bookingId: string; albumId: string; selectedIds: string[]; jobId?: string } | null = null;

/** Cancels the generation in flight on the service; a refusal is only logged. */
export async function cancelAlbumGeneration(): Promise<void> {
  const current = inFlight;
  inFlight = null;
  if (!current) return;
  await cancelGeneration(current.bookingId, current.albumId, {
    selected_photo_ids: current.selectedIds,
    ...(current.jobId ? { generate_job_id: current.jobId } : {}),
  }).catch((e: unknown) => console.warn("Cancelling album generation failed:", e));
}

export async function generateAlbum(
  bookingId: string,
  albumId: string,
  request: GenerationRequest,
  opts: GenerateOptions = {},
): Promise<GeneratedAlbum & { warnings: string[] }> {
  if (inFlight) {
    throw new Error(
      inFlight.albumId === albumId ? "Album generation is already in progress for this album." : "Another album is being generated — wait for it to finish.",
    );
  }
  const record = { bookingId, albumId, selectedIds: request.selected_photo_ids } as NonNullable<typeof inFlight>;
  inFlight = record;
  try {
    await ensureAnalysed(bookingId, albumId, request.selected_photo_ids, opts);
    return await runLayout(bookingId, albumId, request, record, opts);
  } finally {
    if (inFlight === record) inFlight = null;
  }
}

const cancelled = () => new AlbumGenerateCancelledError();

async function ensureAnalysed(bookingId: string, albumId: string, ids: string[], opts: GenerateOptions): Promise<void> {
  const wanted = new Set(ids);
  const selected = async () => (await listAlbumPhotos(bookingId, albumId, opts.fileType ?? "selection")).filter((p) => wanted.has(p.photo_id));
  let photos = await selected();
  if (photos.length === 0) throw new Error("No selected photos found — refresh the photo picker.");
  const report = (message: string) => opts.onProgress?.({ phase: "analyze", message });
  const total = photos.length;
  let ready = photos.filter(analysed).length;
  if (ready === total) {
    report(`Photos analyzed (${ready}/${total})`);
    return;
  }
  await analyzePhotos(bookingId, albumId, { selected_photo_ids: photos.filter((p) => !analysed(p)).map((p) => p.photo_id), reanalyze: false });
  report(`Analyzing photos (${ready}/${total})…`);
  const started = Date.now();
  let delay = FIRST_WAIT_MS;
  let retried = false;
  for (;;) {
    await wait(delay, opts.signal, cancelled);
    delay = nextWait(delay);
    photos = await selected();
    ready = photos.filter(analysed).length;
    if (ready === photos.length) {
      report(`Photos analyzed (${ready}/${photos.length})`);
      return;
    }
    const failed = photos.filter((p) => p.analysis_status === "failed");
    if (failed.length > 0) {
      if (retried) throw new Error(`Analysis failed for ${failed.length} photo(s). Deselect them or try again later.`);
      retried = true;
      await analyzePhotos(bookingId, albumId, { selected_photo_ids: failed.map((p) => p.photo_id), reanalyze: false });
      report(`Retrying ${failed.length} failed photo${plural(failed.length)}…`);
      continue;
    }
    report(`Analyzing photos (${ready}/${photos.length})…`);
    if (Date.now() - started > ANALYSIS_LIMIT_MS) {
      const pending = photos.length - ready;
      throw new Error(`Analysis is taking too long — ${pending} photo${plural(pending)} still pending. Try again in a few minutes.`);
    }
  }
}

async function runLayout(
  bookingId: string,
  albumId: string,
  request: GenerationRequest,
  record: NonNullable<typeof inFlight>,
  opts: GenerateOptions,
): Promise<GeneratedAlbum & { warnings: string[] }> {
  const report = (message: string) => opts.onProgress?.({ phase: "layout", message });
  report("Starting album layout…");
  if (opts.signal?.aborted) throw cancelled();
  const started = await startGeneration(bookingId, albumId, request);
  record.jobId = started.job_id;
  const warnings = started.warnings ?? [];
  if (warnings.length > 0) opts.onWarnings?.(warnings);
  const begun = Date.now();
  let delay = FIRST_WAIT_MS;
  while (Date.now() - begun <= LAYOUT_LIMIT_MS) {
    await wait(delay, opts.signal, cancelled);
    delay = nextWait(delay);
    const job = await getGenerationJob(bookingId, albumId, started.job_id);
    if (job.status === "failed") {
      const error = job.error || "Album generation failed";
      throw /cancelled/i.test(error) ? cancelled() : new Error(error);
    }
    if (job.status === "completed") {
      if (!job.album || !job.photos) throw new Error("Album generation completed but result was empty");
      return { album: job.album, photos: job.photos, warnings };
    }
    report(job.status === "running" ? "Generating album layout…" : "Queued for layout generation…");
  }
  throw new Error("Album generation timed out — try again in a moment");
}
