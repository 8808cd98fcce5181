// The persistent transfer queue: up to 6 transfers at once, 3 attempts with back-off, address
// refresh, progress from the host, stored after every change, completion once per upload.
import type { Unlisten } from "../host";
import { onUploadProgress } from "../host/uploadCommands";
import { loadQueue, QueueWriter } from "./queueStore";
import { runTransfer, type RefreshResult, type TransferContext, type TransferOutcome } from "./transfer";
import { isPending, MAX_ATTEMPTS, type QueueEntry, type QueueStats, type UrlRefresher } from "./types";

export const QUEUE_CONCURRENCY = 6;
const BACKOFF_BASE_MS = 1000;
const REFRESH_BEFORE_EXPIRY_MS = 600_000;
const UNDATED_ADDRESS_LIFETIME_MS = 10_800_000;

const REPREPARE_FAILURES = ["Could not re-prepare", "Original file not found"];
export const MULTIPART_EXPIRED = "Large file upload session expired — remove and upload this file again";
export const REFRESH_FAILED = "Failed to refresh upload URL";

const needsFile = (e: QueueEntry) => REPREPARE_FAILURES.some((p) => e.error?.startsWith(p));

export function statsOf(files: readonly QueueEntry[]): QueueStats {
  const s: QueueStats = { total: 0, completed: 0, failed: 0, uploading: 0, queued: 0, totalBytes: 0, sentBytes: 0 };
  for (const e of files) {
    s.totalBytes += e.size;
    s.sentBytes += e.bytesSent;
    if (e.isProof) continue;
    s.total += 1;
    s[e.status] += 1;
  }
  return s;
}

export class UploadQueue {
  private files: QueueEntry[] = [];
  private activeCount = 0;
  private isRunning = false;
  private generation = 0;
  private onProgress: (files: QueueEntry[]) => void = () => {};
  private onComplete: (files: QueueEntry[]) => void = () => {};
  private urlRefresher: UrlRefresher | null = null;
  private urlTimestamp = Date.now();
  private pipelineOpen = false;
  private pipelineSealed = false;
  private completionFired = false;
  /** Entries waiting out their back-off; the slot that ran one releases it when the wait ends. */
  private readonly backingOff = new Set<string>();
  private readonly writer = new QueueWriter();
  private unlisten: Unlisten | null = null;

  async init(): Promise<void> {
    this.unlisten ??= onUploadProgress((id, bytes) => this.takeProgress(id, bytes));
    const stored = await loadQueue();
    if (stored.files.length === 0) return;
    this.urlTimestamp = stored.savedAt ?? Date.now();
    this.files = stored.files.map((e) => {
      const { multipartSession: _dropped, ...rest } = e;
      return e.status === "uploading" ? { ...rest, status: "queued", bytesSent: 0 } : rest;
    });
    if (this.files.some((e) => e.status !== "completed")) {
      console.warn("[UploadQueue] Resuming incomplete upload — presigned URLs will refresh before retry");
    }
    this.changed();
  }

  destroy(): void {
    this.unlisten?.();
    this.unlisten = null;
  }

  setCallbacks(progress: (files: QueueEntry[]) => void, complete: (files: QueueEntry[]) => void): void {
    this.onProgress = progress;
    this.onComplete = complete;
  }

  setUrlRefresher(refresher: UrlRefresher | null): void {
    this.urlRefresher = refresher;
  }

  markUrlsFresh(): void {
    this.urlTimestamp = Date.now();
  }

  /** Resolves once the list as it is now is stored. */
  async flush(): Promise<void> {
    this.changed();
    await this.writer.settled();
  }

  getGeneration(): number {
    return this.generation;
  }

  getFiles(): QueueEntry[] {
    return this.files.map((e) => ({ ...e }));
  }

  getStats(): QueueStats {
    return statsOf(this.files);
  }

  isAllWorkDone(): boolean {
    return !this.hasPendingWork();
  }

  hasPendingWork(): boolean {
    return this.files.some(isPending);
  }

  beginPipeline(): void {
    this.pipelineOpen = true;
    this.pipelineSealed = false;
  }

  sealPipeline(): void {
    this.pipelineSealed = true;
    this.finishIfAllDone();
  }

  addFiles(entries: QueueEntry[], generation?: number): void {
    if (generation !== undefined && generation !== this.generation) return;
    this.files.push(...entries.map((e) => ({ ...e })));
    if (entries.some((e) => e.status !== "completed")) this.completionFired = false;
    this.changed();
    if (this.isRunning) this.fill();
  }

  start(): void {
    this.isRunning = true;
    this.fill();
    this.finishIfAllDone();
  }

  pause(): void {
    this.isRunning = false;
  }

  finishIfAllDone(): void {
    if (this.files.length === 0 || this.hasPendingWork() || this.completionFired) return;
    if (this.pipelineOpen && !this.pipelineSealed) return;
    this.completionFired = true;
    this.isRunning = false;
    this.onComplete(this.getFiles());
  }

  cancel(): void {
    this.generation += 1;
    this.files = [];
    this.activeCount = 0;
    this.isRunning = false;
    this.pipelineOpen = false;
    this.pipelineSealed = false;
    this.completionFired = false;
    this.backingOff.clear();
    this.changed();
  }

  clear(): void {
    this.cancel();
  }

  /** Completes the entries the service reports as stored; answers how many changed. */
  markStorageKeysUploaded(keys: ReadonlySet<string>): number {
    let n = 0;
    for (const e of this.files) {
      if (e.status === "completed" || !e.storageKey || !keys.has(e.storageKey)) continue;
      Object.assign(e, { status: "completed", bytesSent: e.size, error: undefined, attempts: 0 });
      n += 1;
    }
    if (n > 0) this.changed();
    return n;
  }

  /** Replaces fields of one entry (the manager's re-preparation and re-presign), then stores. */
  updateEntry(id: string, change: Partial<QueueEntry>): void {
    const e = this.files.find((x) => x.id === id);
    if (!e) return;
    Object.assign(e, change);
    if (isPending(e)) this.completionFired = false;
    this.changed();
  }

  removeFile(id: string): void {
    this.files = this.files.filter((e) => e.id !== id);
    this.backingOff.delete(id);
    this.changed();
  }

  /** Refreshes every unfinished single entry whose address is missing or stale; `failedIds` names those left without one. */
  async refreshPendingUrls(): Promise<{ refreshed: number; failed: number; failedIds: string[] }> {
    const due = this.files.filter((e) => e.status !== "completed" && e.uploadMethod === "single" && (!e.presignedUrl || this.isStale(e)));
    const failedIds: string[] = [];
    for (const e of due) if ((await this.refreshOne(e)) === "failed") failedIds.push(e.id);
    return { refreshed: due.length - failedIds.length, failed: failedIds.length, failedIds };
  }

  async retryFailed(): Promise<void> {
    await this.retry(this.files.filter((e) => e.status === "failed"));
  }

  async retryFile(id: string): Promise<void> {
    const e = this.files.find((x) => x.id === id);
    if (e?.status === "failed") await this.retry([e]);
  }

  private async retry(entries: QueueEntry[]): Promise<void> {
    const generation = this.generation;
    for (const e of entries) {
      // A file that could not be prepared again has nothing to send; a new address would not help.
      if (e.uploadMethod !== "single" || needsFile(e)) continue;
      if ((await this.refreshOne(e)) === "failed" && generation === this.generation && e.status === "failed") {
        e.error = REFRESH_FAILED;
      }
    }
    if (generation !== this.generation) return;
    let requeued = false;
    for (const e of entries) {
      if (e.status !== "failed") continue;
      if (e.uploadMethod === "multipart") e.error ??= MULTIPART_EXPIRED;
      else if (needsFile(e)) continue;
      else if (e.presignedUrl) {
        Object.assign(e, { status: "queued", bytesSent: 0, attempts: 0, error: undefined });
        this.backingOff.delete(e.id);
        requeued = true;
      }
    }
    this.isRunning = false;
    if (requeued) this.completionFired = false;
    this.changed();
    if (requeued) this.start();
  }

  private isStale(e: QueueEntry): boolean {
    const now = Date.now();
    if (e.presignedExpiresAt) {
      const expires = Date.parse(e.presignedExpiresAt);
      if (!Number.isNaN(expires)) return now >= expires - REFRESH_BEFORE_EXPIRY_MS;
    }
    return now - this.urlTimestamp > UNDATED_ADDRESS_LIFETIME_MS;
  }

  private async refreshOne(e: QueueEntry): Promise<RefreshResult> {
    if (!this.urlRefresher) return "failed";
    const generation = this.generation;
    try {
      const answer = await this.urlRefresher({ ...e });
      if (generation !== this.generation || !answer) return "failed";
      if (answer.alreadyUploaded) {
        Object.assign(e, {
          status: "completed",
          bytesSent: e.size,
          error: undefined,
          ...(answer.storageKey ? { storageKey: answer.storageKey } : {}),
        });
        this.changed();
        return "alreadyUploaded";
      }
      e.presignedUrl = answer.presignedUrl;
      if (answer.expiresAt) e.presignedExpiresAt = answer.expiresAt;
      if (answer.storageKey) e.storageKey = answer.storageKey;
      if (answer.uploadId) e.sessionUploadId = answer.uploadId;
      this.urlTimestamp = Date.now();
      this.changed();
      return "refreshed";
    } catch (err) {
      console.warn("[UploadQueue] refreshing the address of", e.name, "failed:", err);
      return "failed";
    }
  }

  private takeProgress(id: string, bytes: number): void {
    const e = this.files.find((x) => x.id === id);
    if (e?.status !== "uploading") return;
    e.bytesSent = bytes;
    this.changed();
  }

  private transferContext(generation: number): TransferContext {
    return {
      isStale: (e) => this.isStale(e),
      refresh: (e) => (generation === this.generation ? this.refreshOne(e) : Promise.resolve("failed")),
      setProgress: (e, bytes) => {
        if (generation !== this.generation) return;
        e.bytesSent = bytes;
        this.changed();
      },
      cancelled: () => generation !== this.generation,
    };
  }

  private nextReady(): QueueEntry | undefined {
    return this.files.find((e) => e.status === "queued" && !this.backingOff.has(e.id));
  }

  private fill(): void {
    while (this.isRunning && this.activeCount < QUEUE_CONCURRENCY) {
      const e = this.nextReady();
      if (!e) return;
      e.status = "uploading";
      e.bytesSent = 0;
      this.activeCount += 1;
      this.changed();
      void this.run(e, this.generation);
    }
  }

  private async run(e: QueueEntry, generation: number): Promise<void> {
    const outcome = await runTransfer(e, this.transferContext(generation));
    if (generation !== this.generation) return;
    const backoff = this.settle(e, outcome);
    if (backoff > 0) {
      // The slot stays taken for the back-off, so a failing storage is not hammered by the other slots.
      this.fill();
      await new Promise((resolve) => setTimeout(resolve, backoff));
      if (generation !== this.generation) return;
      this.backingOff.delete(e.id);
    }
    this.activeCount -= 1;
    this.changed();
    if (!this.hasPendingWork()) {
      this.isRunning = false;
      this.finishIfAllDone();
    } else if (this.isRunning) this.fill();
  }

  /** Records the end of a transfer; answers the back-off to wait before the slot frees (0 for none). */
  private settle(e: QueueEntry, outcome: TransferOutcome): number {
    if (outcome.ok) {
      if (e.status !== "completed") Object.assign(e, { status: "completed", bytesSent: e.size, error: undefined });
      this.changed();
      return 0;
    }
    e.attempts += 1;
    e.error = outcome.error;
    if (e.attempts >= MAX_ATTEMPTS) {
      Object.assign(e, { status: "failed", bytesSent: 0 });
      this.changed();
      return 0;
    }
    const backoff = BACKOFF_BASE_MS * 2 ** e.attempts;
    Object.assign(e, { status: "queued", bytesSent: 0 });
    this.backingOff.add(e.id);
    this.changed();
    return backoff;
  }

  /** Every change is stored and reported. */
  private changed(): void {
    void this.writer.save(this.getFiles());
    try {
      this.onProgress(this.getFiles());
    } catch (err) {
      console.warn("[UploadQueue] progress listener failed:", err);
    }
  }
}
