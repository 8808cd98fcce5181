// The upload workflow of one main window: prepares picked files, asks the service for
// addresses, hands the transfers to the persistent queue, reports the finished upload with
// renditions, cleans temporary copies, resumes after a restart, and retries failures.
//
// A Review pick that holds videos as well goes out as two uploads, one after the other,
// shown as one: the photos first as Review; when that upload has ended (reported, renditions
// made), the videos as Delivery into the same gallery. The videos wait in the stored session
// (`followUp`), so a restart in between still sends them; the entries of both stay in the one
// queue, the totals count the whole pick, and each upload type is reported to its own service
// session once.
import { abortMultipart, refreshPresign } from "../service/endpoints/uploads";
import { storeGet, storeSet } from "../service/store";
import { storeKeys } from "../service/keys";
import { completeUploadRun, tempCopyOf } from "./completion";
import { comparableName, folderOf } from "./fileTypes";
import { fileKind } from "../lib/fileKinds";
import { perFrame } from "./frame";
import { galleryLink } from "../service/gallerySharing";
import { invalidateGallery } from "../service/cache";
import { pathExists } from "../host/files";
import { cleanupTempFiles, sweepTempFiles } from "../host/uploadCommands";
import { runLanes } from "./lanes";
import { loadPendingPick, savePendingPick, type PendingPick } from "./pendingPick";
import { prepareFile, type PreparedFile } from "./prepare";
import { presignRun, type PresignItem } from "./presign";
import { represign } from "./represign";
import { askForOriginals, findOriginal, originalsFolders } from "./retryOriginals";
import { galleryNames, heldStorageKeys } from "./serviceChecks";
import { destinationOf, loadSession, saveSession, sourceFilesOf, type UploadDestination, type UploadRequest, type UploadSession } from "./session";
import { startMultipart, startVideo } from "./sessionStarts";
import { SpeedMeter } from "./speed";
import { MULTIPART_EXPIRED, statsOf, UploadQueue } from "./UploadQueue";
import { isPending, MAX_ATTEMPTS, type PickedFile, type QueueEntry, type QueueStats, type UploadType, type UrlRefresher } from "./types";

export interface UploadManagerState {
  files: QueueEntry[];
  stats: QueueStats;
  isUploading: boolean;
  isComplete: boolean;
  isRetrying: boolean;
  preparingStatus: string | null;
  galleryUrl: string | null;
  uploadTarget: { eventId?: string; bookingId?: string } | null;
  activeUploadContext: UploadDestination | null;
  sessionTotalFiles: number;
  sessionTotalBytes: number;
  /** Smoothed; 0 while unknown. */
  bytesPerSecond: number;
  /** Sent bytes over `sessionTotalBytes`, at most 100. */
  percent: number;
}

const IDLE: UploadManagerState = {
  files: [],
  stats: statsOf([]),
  isUploading: false,
  isComplete: false,
  isRetrying: false,
  preparingStatus: null,
  galleryUrl: null,
  uploadTarget: null,
  activeUploadContext: null,
  sessionTotalFiles: 0,
  sessionTotalBytes: 0,
  bytesPerSecond: 0,
  percent: 0,
};

const EXPIRED_SESSION_TEXTS = ["file not found in upload session", "upload session not found", "invalid upload session", "upload session expired"];
const textOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

interface RetryTexts {
  preparing: string;
  refreshing: string;
  requesting: string;
  gaveUp: string;
}

const RETRY_ALL: RetryTexts = {
  preparing: "Re-preparing failed files...",
  refreshing: "Refreshing upload URLs...",
  requesting: "Requesting new upload URLs...",
  gaveUp: "Could not get new upload URLs — cancel and start a fresh upload",
};
const RETRY_ONE: RetryTexts = {
  preparing: "Re-preparing file...",
  refreshing: "Refreshing upload URL...",
  requesting: "Requesting new upload URL...",
  gaveUp: "Could not get a new upload URL — cancel and start a fresh upload",
};

/** What one start carries besides its request. */
interface StartContext {
  followUp?: PickedFile[];
  sourceFiles: UploadSession["sourceFiles"];
  /** The whole pick's count. */
  fileCount: number;
  /** The service session the files join; a resumed start keeps the one its first files opened. */
  sessionId?: string | null;
  /** Files of the pick that already have their entry, by path and name. */
  queued?: (f: PickedFile) => boolean;
  /** What the user sees when it is not this run's own: the videos of a Review pick show as that Review upload. */
  shownAs?: UploadDestination;
}

/** A Review pick with videos: photos as Review first, the videos as Delivery after them. A pick of only videos goes as Delivery. */
export function splitMixedPick(req: UploadRequest): { first: UploadRequest; followUp?: PickedFile[] } {
  if (req.uploadType !== "selection") return { first: req };
  const videos = req.filePaths.filter((f) => fileKind(f.name) === "video");
  if (videos.length === 0) return { first: req };
  if (videos.length === req.filePaths.length) return { first: { ...req, uploadType: "edited" } };
  return { first: { ...req, filePaths: req.filePaths.filter((f) => fileKind(f.name) !== "video") }, followUp: videos };
}

export class UploadManager {
  readonly queue = new UploadQueue();
  private current: UploadManagerState = IDLE;
  private published: UploadManagerState = IDLE;
  private readonly listeners = new Set<() => void>();
  private readonly frame = perFrame(() => this.publish());
  private readonly speed = new SpeedMeter();

  private session: UploadSession | null = null;
  private destination: UploadDestination | null = null;
  private sessionId: string | null = null;
  private starting = false;
  /** Raised by a cancel, so a start in progress stops. */
  private startToken = 0;
  /** Temporary copies made by this upload, whether or not an entry carries them. */
  private temps = new Set<string>();
  /** Copies no entry carries (duplicates, refused files, dropped proofs), removed at the end. */
  private orphans: string[] = [];
  private multipartSessions: { upload_id: string; storage_key: string }[] = [];
  private completing: Promise<void> = Promise.resolve();
  private resumingStart = false;

  constructor() {
    this.queue.setCallbacks(
      (files) => this.takeFiles(files),
      (files) => {
        this.completing = this.completeRun(files);
      },
    );
    this.queue.setUrlRefresher(this.refresher);
  }

  // ---- state for the screens -------------------------------------------------------------

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The state as last shown: updated at most once per animation frame. */
  getSnapshot = (): UploadManagerState => this.published;

  /** The state as it is now. */
  getState(): UploadManagerState {
    return this.current;
  }

  /** Resolves when a completion in progress has ended. */
  settled(): Promise<void> {
    return this.completing;
  }

  private set(change: Partial<UploadManagerState>): void {
    const next = { ...this.current, ...change };
    const sent = next.stats.sentBytes;
    next.percent = next.sessionTotalBytes > 0 ? Math.min(100, (sent / next.sessionTotalBytes) * 100) : 0;
    this.current = next;
    this.frame.schedule();
  }

  private publish(): void {
    this.published = this.current;
    for (const l of this.listeners) l();
  }

  private takeFiles(files: QueueEntry[]): void {
    const stats = statsOf(files);
    this.speed.update(stats.sentBytes, Date.now());
    this.set({ files, stats, bytesPerSecond: this.speed.bytesPerSecond });
  }

  // ---- start -----------------------------------------------------------------------------

  async startUpload(req: UploadRequest): Promise<void> {
    if (this.starting) return;
    if (req.bookingId && !req.eventId && !req.eventName) throw new Error("Collection (event_id) is required for booking uploads");
    const unsupported = req.filePaths.filter((f) => fileKind(f.name) === "other");
    if (unsupported.length > 0) throw new Error(`Unsupported file type: ${unsupported.map((f) => f.name).join(", ")}`);
    this.starting = true;
    const token = this.startToken;
    try {
      // The stored queue is read first, so that reading it cannot overwrite this upload.
      await this.init();
    } catch (e) {
      if (token === this.startToken) this.starting = false;
      throw e;
    }
    // A start that the stored pick resumed is already running this window's upload.
    if (token !== this.startToken || this.resumingStart) return;
    const { first, followUp } = splitMixedPick(req);
    this.queue.cancel();
    this.temps = new Set();
    this.orphans = [];
    this.multipartSessions = [];
    this.session = null;
    this.speed.reset();
    this.set({
      ...IDLE,
      sessionTotalFiles: req.filePaths.length,
      sessionTotalBytes: req.filePaths.reduce((n, f) => n + f.size, 0),
    });
    await this.rememberOriginalsFolder(req);
    if (token === this.startToken) await this.runStart(first, { followUp, sourceFiles: sourceFilesOf(req.filePaths), fileCount: req.filePaths.length });
  }

  private async rememberOriginalsFolder(req: UploadRequest): Promise<void> {
    const first = req.filePaths[0];
    if (!req.eventId || !first) return;
    try {
      const key = storeKeys.originalsFolder(req.eventId);
      if (!(await storeGet(key))) await storeSet(key, folderOf(first.path));
    } catch (e) {
      console.warn("[uploads] remembering the originals folder failed:", e);
    }
  }

  /** One upload of one type: the lanes, then the seal. */
  private async runStart(req: UploadRequest, ctx: StartContext): Promise<void> {
    this.starting = true;
    const token = this.startToken;
    const generation = this.queue.getGeneration();
    const stopped = () => token !== this.startToken || generation !== this.queue.getGeneration();
    const { followUp } = ctx;
    this.destination = destinationOf(req);
    this.sessionId = ctx.sessionId ?? null;
    let sessionSaved = false;
    const save = async () => {
      if (!this.sessionId || stopped()) return;
      sessionSaved = true;
      await this.saveSession(req, ctx);
    };
    try {
      this.queue.beginPipeline();
      // Until every file has its entry, the pick itself is what a restart resumes from.
      await savePendingPick({ request: req, followUp, sourceFiles: ctx.sourceFiles, fileCount: ctx.fileCount });
      if (stopped()) return;
      this.queue.markUrlsFresh();
      this.set({
        isUploading: true,
        isComplete: false,
        activeUploadContext: ctx.shownAs ?? this.destination,
        preparingStatus: `Preparing 0 of ${req.filePaths.length} files...`,
      });
      const duplicates = await galleryNames(req.eventId, req.uploadType);
      const options = { uploadType: req.uploadType, studioName: req.studioName, watermark: req.watermarkEnabled, showLogo: req.showPelgoLogo };
      await runLanes(
        req.filePaths,
        options,
        {
          stopped,
          status: (text) => this.set({ preparingStatus: text }),
          prepared: (p) => this.notePrepared(p),
          discard: (p) => cleanupTempFiles(preparedTemps(p)),
          presign: async (run, runIndex, runCount) => {
            const status = this.current.preparingStatus ?? "";
            this.set({
              preparingStatus:
                runCount > 1
                  ? `Preparing… · Requesting URLs (${runIndex} of ${runCount})`
                  : /preparing/i.test(status)
                    ? `${status} · Requesting URLs`
                    : "Requesting upload URLs...",
            });
            await this.presignStep(run, duplicates, stopped, save, generation);
          },
          multipart: async (item) => {
            const { entry, session } = await startMultipart(item.prepared, item.sequence, this.destination ?? destinationOf(req), this.sessionId);
            if (session) {
              this.multipartSessions.push({ upload_id: session.upload_id, storage_key: session.storage_key });
              // A session that arrives after a cancel was never seen by its abort.
              if (stopped()) return void abortQuietly(session.upload_id, session.storage_key);
              if (session.event_id) this.adopt({ eventId: session.event_id });
            }
            this.enqueue([entry], generation);
          },
          video: async (item) => {
            const { entry, slot } = await startVideo(item.prepared, this.destination ?? destinationOf(req));
            if (stopped()) return;
            if (slot) {
              this.adopt({ eventId: slot.event_id, bookingId: slot.booking_id });
              if (slot.gallery_url && !this.current.galleryUrl) this.set({ galleryUrl: slot.gallery_url });
              // Photos and videos of one pick report to the session their first request opened.
              if (slot.upload_id && !this.sessionId) {
                this.sessionId = slot.upload_id;
                await save();
              }
            }
            this.enqueue([entry], generation);
          },
        },
        ctx.queued,
      );
      if (stopped()) return;
      if (this.sessionId && !sessionSaved) await save();
      await savePendingPick(null);
      this.queue.sealPipeline();
      this.set({ preparingStatus: null });
    } catch (e) {
      console.error("[uploads] the upload could not start:", e);
      await savePendingPick(null);
      if (this.queue.getFiles().length > 0) this.queue.sealPipeline();
      this.set({ isUploading: false, preparingStatus: null });
    } finally {
      if (token === this.startToken) this.starting = false;
    }
  }

  private notePrepared(p: PreparedFile): void {
    for (const t of preparedTemps(p)) this.temps.add(t);
    const delta = p.size - p.source.size;
    if (delta !== 0) this.set({ sessionTotalBytes: this.current.sessionTotalBytes + delta });
  }

  private adopt(ids: { eventId?: string; bookingId?: string }): void {
    if (!this.destination) return;
    if (ids.eventId) this.destination.eventId = ids.eventId;
    if (ids.bookingId) this.destination.bookingId = ids.bookingId;
  }

  private enqueue(entries: QueueEntry[], generation: number): void {
    this.queue.addFiles(entries, generation);
    this.queue.start();
  }

  private async presignStep(
    run: PresignItem[],
    duplicates: ReadonlySet<string>,
    stopped: () => boolean,
    save: () => Promise<void>,
    generation: number,
  ): Promise<void> {
    if (!this.destination) return;
    const out = await presignRun(run, { destination: this.destination, sessionId: this.sessionId, duplicates });
    this.orphans.push(...out.orphans);
    if (stopped()) return;
    const a = out.answer;
    if (a) {
      if (a.upload_id) this.sessionId = a.upload_id;
      this.adopt({ eventId: a.event_id, bookingId: a.booking_id });
      const eventId = this.destination.eventId;
      if (a.booking_code) this.set({ galleryUrl: galleryLink(a.booking_code, eventId) });
      else if (a.gallery_url && !this.current.galleryUrl) this.set({ galleryUrl: a.gallery_url });
      await save();
    }
    const held = await heldStorageKeys(out.entries, this.sessionId);
    const entries = out.entries.map((e) =>
      e.status !== "completed" && e.storageKey && held.has(e.storageKey) ? { ...e, status: "completed" as const, bytesSent: e.size } : e,
    );
    if (!stopped()) this.enqueue(entries, generation);
  }

  private async saveSession(req: UploadRequest, { followUp, sourceFiles, fileCount }: StartContext): Promise<void> {
    if (!this.sessionId || !this.destination) return;
    this.session = {
      params: {
        ...this.destination,
        uploadId: this.sessionId,
        fileCount,
        studioName: req.studioName,
        watermarkEnabled: req.watermarkEnabled,
        showPelgoLogo: req.showPelgoLogo,
      },
      presignContext: { ...this.destination },
      sourceFiles,
      ...(followUp?.length ? { followUp } : {}),
      ...(this.session?.reported ? { reported: this.session.reported } : {}),
    };
    await saveSession(this.session);
  }

  // ---- addresses ---------------------------------------------------------------------------

  private readonly refresher: UrlRefresher = async (e) => {
    const session = this.session;
    if (!session) return null;
    try {
      const a = await refreshPresign({
        upload_id: e.sessionUploadId ?? session.params.uploadId,
        ...(e.storageKey ? { storage_key: e.storageKey } : { name: e.name }),
        size: e.size,
        mime_type: e.mimeType,
      });
      if (a.already_uploaded) return { alreadyUploaded: true, storageKey: a.storage_key };
      if (!a.presigned_url) return null;
      return { presignedUrl: a.presigned_url, expiresAt: a.expires_at, storageKey: a.storage_key, uploadId: a.upload_id };
    } catch (err) {
      const text = textOf(err).toLowerCase();
      if (EXPIRED_SESSION_TEXTS.some((t) => text.includes(t))) console.warn("[UploadQueue] upload session expired:", textOf(err));
      return null;
    }
  };

  // ---- completion ------------------------------------------------------------------------

  private async completeRun(files: QueueEntry[]): Promise<void> {
    const generation = this.queue.getGeneration();
    const result = await completeUploadRun(files, this.session, this.orphans);
    if (generation !== this.queue.getGeneration()) return;
    // The gallery on screen, and the lists that count its files, load what arrived.
    const reached = this.destination ?? this.session?.params;
    if (reached?.eventId) invalidateGallery(reached.eventId, reached.bookingId);
    this.orphans = [];
    if (this.session) this.session.reported = result.reported;
    const followUp = this.session?.followUp;
    if (this.session && followUp?.length) {
      const p = this.session.params;
      await saveSession(this.session);
      // Stored until the videos' own session replaces it, so a restart in between still sends them.
      this.session.followUp = undefined;
      const videos: UploadRequest = { ...p, uploadType: "edited", filePaths: followUp };
      await this.runStart(videos, { sourceFiles: this.session.sourceFiles, fileCount: p.fileCount, shownAs: this.current.activeUploadContext ?? undefined });
      return;
    }
    const target = this.destination ?? this.session?.params;
    this.set({
      isUploading: false,
      isComplete: true,
      preparingStatus: null,
      uploadTarget: target ? { eventId: target.eventId, bookingId: target.bookingId } : null,
    });
    if (result.anyFailed && this.session) await saveSession(this.session);
    else await this.forgetSession();
  }

  private async forgetSession(): Promise<void> {
    this.session = null;
    await saveSession(null);
  }

  // ---- resuming ----------------------------------------------------------------------------

  private initialised: Promise<void> | null = null;

  /** Loads the stored queue and session and carries on with what an earlier run left; once per manager. */
  init(): Promise<void> {
    this.initialised ??= this.resume();
    return this.initialised;
  }

  private async resume(): Promise<void> {
    await this.queue.init();
    const files = this.queue.getFiles();
    const session = await loadSession();
    const pending = await loadPendingPick();
    // Copies an ended run made but no entry sends (files prepared before their entries were
    // stored, renditions on their way) are of no use to anyone now.
    await sweepTempFiles(files.flatMap((e) => tempCopyOf(e) ?? []));
    if (pending) return this.resumeStart(files, session, pending);
    if (files.length === 0) return;
    const stats = statsOf(files);
    const totals = { sessionTotalFiles: stats.total, sessionTotalBytes: stats.totalBytes };
    if (!files.some(isPending)) {
      this.restore(session);
      this.set({ ...totals, isComplete: files.every((e) => e.status === "completed") });
      // A run stopped between its last transfer and the end of its completion finishes now.
      const unreported = session && files.some((e) => !session.reported?.includes(e.uploadType));
      if (session && (unreported || session.followUp?.length)) {
        this.set({ isUploading: true, isComplete: false });
        this.completing = this.completeRun(files);
      }
      return;
    }
    if (!session) {
      console.warn("[UploadQueue] Discarding orphaned upload queue (no session context)");
      this.queue.clear();
      await saveSession(null);
      return;
    }
    this.restore(session);
    this.set({ ...totals, isUploading: true, isComplete: false });
    await this.resumeEntries();
    this.queue.start();
  }

  /** The stored entries go on where they stopped: lost multipart sessions end, held files complete, stale addresses are renewed. */
  private async resumeEntries(): Promise<void> {
    await this.endLostMultipartSessions();
    await this.markServiceHeld();
    const { failedIds } = await this.queue.refreshPendingUrls();
    if (failedIds.length > 0) {
      await this.represign(this.queue.getFiles().filter((e) => failedIds.includes(e.id) && e.status !== "completed"));
    }
  }

  /**
   * A start the program ended in the middle of: the entries it stored go on as after any
   * restart, and the files of its pick that never got one are prepared and presigned again,
   * into the same service session when one was opened.
   */
  private async resumeStart(files: QueueEntry[], session: UploadSession | null, pending: PendingPick): Promise<void> {
    // Entries need the session they were presigned in; without it they are sent again from the pick.
    const kept = session ? files : [];
    if (!session && files.length > 0) this.queue.clear();
    this.restore(session);
    const picked = [...pending.request.filePaths, ...(pending.followUp ?? [])];
    this.set({
      isUploading: true,
      isComplete: false,
      activeUploadContext: destinationOf(pending.request),
      sessionTotalFiles: pending.fileCount,
      sessionTotalBytes: picked.reduce((n, f) => n + f.size, 0),
    });
    // Completion waits for the missing files' entries.
    this.queue.beginPipeline();
    if (kept.some(isPending)) {
      await this.resumeEntries();
      this.queue.start();
    }
    const paths = new Set(kept.filter((e) => !e.isProof).map((e) => e.originalPath ?? e.path));
    const names = new Set(kept.filter((e) => !e.isProof).map((e) => comparableName(e.name)));
    const req: UploadRequest = session
      ? { ...pending.request, eventId: session.params.eventId ?? pending.request.eventId, bookingId: session.params.bookingId ?? pending.request.bookingId }
      : pending.request;
    this.resumingStart = true;
    void this.runStart(req, {
      followUp: pending.followUp,
      sourceFiles: pending.sourceFiles,
      fileCount: pending.fileCount,
      sessionId: this.sessionId,
      queued: (f) => paths.has(f.path) || names.has(comparableName(f.name)),
    }).finally(() => {
      this.resumingStart = false;
    });
  }

  /**
   * A multipart session does not survive a restart, so its parts cannot be completed: the
   * service's session is aborted and the entry fails at once instead of spending its attempts.
   */
  private async endLostMultipartSessions(): Promise<void> {
    for (const e of this.queue.getFiles()) {
      if (e.uploadMethod !== "multipart" || !isPending(e)) continue;
      this.queue.updateEntry(e.id, { status: "failed", attempts: MAX_ATTEMPTS, error: MULTIPART_EXPIRED, bytesSent: 0 });
      await abortQuietly(e.id, e.storageKey);
    }
  }

  private restore(session: UploadSession | null): void {
    this.session = session;
    if (!session) return;
    this.sessionId = session.params.uploadId;
    this.destination = { ...session.presignContext, eventId: session.params.eventId, bookingId: session.params.bookingId };
    this.set({ activeUploadContext: this.destination, uploadTarget: { eventId: session.params.eventId, bookingId: session.params.bookingId } });
  }

  /** Entries the service stored, or the gallery holds by name, are completed without sending. */
  private async markServiceHeld(): Promise<void> {
    this.queue.markStorageKeysUploaded(await heldStorageKeys(this.queue.getFiles(), this.sessionId));
    const holds = await this.galleryHolds();
    for (const e of this.queue.getFiles()) {
      if (e.status !== "completed" && holds(e))
        this.queue.updateEntry(e.id, { status: "completed", bytesSent: e.size, skippedExisting: true, error: undefined });
    }
  }

  private async galleryHolds(): Promise<(e: QueueEntry) => boolean> {
    const eventId = this.destination?.eventId;
    const types = [...new Set(this.queue.getFiles().map((e) => e.uploadType))];
    const names = new Map<UploadType, Set<string>>();
    for (const t of types) names.set(t, await galleryNames(eventId, t));
    return (e) => names.get(e.uploadType)?.has(comparableName(e.name)) ?? false;
  }

  private async represign(targets: QueueEntry[]): Promise<void> {
    if (!this.destination || targets.length === 0) return;
    await represign(targets, this.queue, {
      destination: this.destination,
      sessionId: this.sessionId,
      galleryHolds: await this.galleryHolds(),
      adoptSession: async (uploadId) => {
        this.sessionId = uploadId;
        if (this.session) {
          this.session.params.uploadId = uploadId;
          await saveSession(this.session);
        }
      },
    });
  }

  // ---- retry, remove, cancel ---------------------------------------------------------------

  retryFailed(): Promise<void> {
    return this.retry(null, RETRY_ALL);
  }

  retryFile(id: string): Promise<void> {
    return this.retry(id, RETRY_ONE);
  }

  private async retry(id: string | null, texts: RetryTexts): Promise<void> {
    if (this.current.isRetrying) return;
    const session = this.session;
    if (!session) {
      this.set({ preparingStatus: "Upload session expired — cancel and start a new upload" });
      return;
    }
    const chosen = (e: QueueEntry) => e.status === "failed" && (id === null || e.id === id);
    this.set({ isRetrying: true, isUploading: true, isComplete: false, preparingStatus: texts.preparing });
    try {
      await this.reprepare(
        this.queue.getFiles().filter((e) => chosen(e) && e.uploadMethod !== "multipart"),
        session,
      );
      await saveSession(session);
      this.set({ preparingStatus: id === null ? "Checking for files already uploaded..." : texts.preparing });
      await this.markServiceHeld();
      // Reported types are sent again with the files this retry brings.
      const types = new Set(
        this.queue
          .getFiles()
          .filter(chosen)
          .map((e) => e.uploadType),
      );
      session.reported = (session.reported ?? []).filter((t) => !types.has(t));
      this.set({ preparingStatus: texts.refreshing });
      if (id === null) await this.queue.retryFailed();
      else await this.queue.retryFile(id);
      // Only single PUTs can be presigned anew; a video or multipart start is not repeated here.
      const still = this.queue
        .getFiles()
        .filter((e) => chosen(e) && e.uploadMethod === "single" && !/^(Could not re-prepare|Original file not found)/.test(e.error ?? ""));
      if (still.length > 0) {
        this.set({ preparingStatus: texts.requesting });
        await this.represign(still);
        this.queue.start();
      }
      const failing = this.queue.getFiles().some(chosen);
      this.set({ preparingStatus: failing && !this.queue.hasPendingWork() ? texts.gaveUp : null });
      if (!this.queue.hasPendingWork()) this.set({ isUploading: false, isComplete: true });
    } finally {
      this.set({ isRetrying: false });
    }
  }

  /** Failed entries whose file to send is gone are prepared again from their originals. */
  private async reprepare(failed: QueueEntry[], session: UploadSession): Promise<void> {
    const missing: QueueEntry[] = [];
    for (const e of failed) if (!(await pathExists(e.path))) missing.push(e);
    if (missing.length === 0) return;
    const folders = originalsFolders(this.queue.getFiles(), session);
    let picked: Map<string, PickedFile> | null | undefined;
    for (const e of missing) {
      let original = await findOriginal(e, session, folders);
      if (!original) {
        picked ??= await askForOriginals().catch(() => null);
        original = picked?.get(comparableName(e.name))?.path ?? null;
      }
      if (!original) {
        this.queue.updateEntry(e.id, { error: "Original file not found — re-add from source folder" });
        continue;
      }
      try {
        const source = { name: e.name, path: original, size: e.originalSize ?? e.size };
        const p = await prepareFile(source, {
          uploadType: e.uploadType,
          studioName: session.params.studioName,
          watermark: session.params.watermarkEnabled,
          showLogo: session.params.showPelgoLogo,
        });
        for (const t of preparedTemps(p)) this.temps.add(t);
        if (p.proof) await cleanupTempFiles([p.proof.path]);
        session.sourceFiles[e.name] = { path: original, size: source.size };
        this.queue.updateEntry(e.id, { path: p.path, size: p.size, originalPath: original, mimeType: p.mimeType, contentType: p.mimeType });
      } catch (err) {
        this.queue.updateEntry(e.id, { error: `Could not re-prepare file: ${textOf(err)}` });
      }
    }
  }

  async removeFile(id: string): Promise<void> {
    const e = this.queue.getFiles().find((x) => x.id === id);
    if (!e) return;
    this.queue.removeFile(id);
    const copy = tempCopyOf(e);
    if (e.status === "failed" && copy) await cleanupTempFiles([copy]);
    if (this.queue.getFiles().length === 0) {
      await cleanupTempFiles([...this.allTemps([e])]);
      await this.forgetSession();
      this.reset();
    }
  }

  /** Cancel: stops a start in progress, aborts the multipart sessions, forgets everything and cleans up. */
  async clearQueue(): Promise<void> {
    this.startToken += 1;
    this.starting = false;
    const files = this.queue.getFiles();
    const sessions = this.multipartSessions;
    this.multipartSessions = [];
    this.queue.cancel();
    await Promise.all(sessions.map((s) => abortQuietly(s.upload_id, s.storage_key)));
    await savePendingPick(null);
    await this.forgetSession();
    await cleanupTempFiles([...this.allTemps(files)]);
    this.reset();
  }

  /** Closes a finished upload's result: forgets the queue and session, sends and aborts nothing. */
  async dismiss(): Promise<void> {
    if (this.starting || this.queue.hasPendingWork()) return;
    const files = this.queue.getFiles();
    this.queue.clear();
    await this.forgetSession();
    await cleanupTempFiles([...this.allTemps(files)]);
    this.reset();
  }

  private allTemps(files: QueueEntry[]): Set<string> {
    const all = new Set([...this.temps, ...this.orphans]);
    for (const e of files) {
      const copy = tempCopyOf(e);
      if (copy) all.add(copy);
    }
    return all;
  }

  private reset(): void {
    this.temps = new Set();
    this.orphans = [];
    this.destination = null;
    this.sessionId = null;
    this.speed.reset();
    this.set({ ...IDLE });
  }

  destroy(): void {
    this.queue.destroy();
    this.frame.cancel();
  }
}

function preparedTemps(p: PreparedFile): string[] {
  return [...p.tempPaths, ...(p.proof && !p.tempPaths.includes(p.proof.path) ? [p.proof.path] : [])];
}

async function abortQuietly(uploadId: string, storageKey: string | undefined): Promise<void> {
  try {
    await abortMultipart({ upload_id: uploadId, ...(storageKey ? { storage_key: storageKey } : {}) });
  } catch (e) {
    console.warn("[uploads] aborting a multipart upload failed:", e);
  }
}
