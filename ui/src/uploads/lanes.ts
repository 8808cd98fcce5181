// The three preparation lanes of a start, run side by side: small files by 6 workers handed
// on in ordered runs of 50; large files one at a time; videos one at a time.
import { fileKind } from "../lib/fileKinds";
import { OrderedRuns, runWorkers } from "./pool";
import { prepareFile, type PrepareOptions, type PreparedFile } from "./prepare";
import type { PresignItem } from "./presign";
import type { PickedFile } from "./types";

export const PRESIGN_BATCH = 50;
export const PREPARE_WORKERS = 6;
/** Image and other non-video files of at least this size go multipart. */
export const MULTIPART_THRESHOLD = 104_857_600;

export interface LaneHooks {
  stopped: () => boolean;
  status: (text: string) => void;
  /** A prepared file that is not its original size changes the upload's total. */
  prepared: (p: PreparedFile) => void;
  presign: (run: PresignItem[], runIndex: number, runCount: number) => Promise<void>;
  multipart: (item: PresignItem) => Promise<void>;
  video: (item: PresignItem) => Promise<void>;
  /** A file prepared after the start was stopped: its copies are removed. */
  discard: (p: PreparedFile) => Promise<void>;
}

interface Numbered {
  file: PickedFile;
  sequence: number;
}

/** Files are numbered by their place in the pick; those `skip` names (already under way) are left out after numbering. */
export function splitPick(files: readonly PickedFile[], skip?: (f: PickedFile) => boolean): { small: Numbered[]; large: Numbered[]; videos: Numbered[] } {
  const numbered = files.map((file, i) => ({ file, sequence: i + 1 })).filter((n) => !skip?.(n.file));
  const videos = numbered.filter((n) => fileKind(n.file.name) === "video");
  const others = numbered.filter((n) => fileKind(n.file.name) !== "video");
  return {
    videos,
    large: others.filter((n) => n.file.size >= MULTIPART_THRESHOLD),
    small: others.filter((n) => n.file.size < MULTIPART_THRESHOLD),
  };
}

async function prepared(n: Numbered, options: PrepareOptions, hooks: LaneHooks): Promise<PresignItem | null> {
  const p = await prepareFile(n.file, options);
  if (hooks.stopped()) {
    await hooks.discard(p);
    return null;
  }
  hooks.prepared(p);
  return { prepared: p, sequence: n.sequence };
}

async function smallLane(small: Numbered[], options: PrepareOptions, hooks: LaneHooks): Promise<void> {
  const runCount = Math.ceil(small.length / PRESIGN_BATCH);
  let runIndex = 0;
  const runs = new OrderedRuns<PresignItem>(PRESIGN_BATCH, async (run) => {
    runIndex += 1;
    if (!hooks.stopped()) await hooks.presign(run, runIndex, runCount);
  });
  let done = 0;
  await runWorkers(
    small,
    PREPARE_WORKERS,
    async (n, index) => {
      const item = await prepared(n, options, hooks);
      if (!item) return;
      done += 1;
      hooks.status(`Preparing ${done} of ${small.length} files...`);
      runs.put(index, item);
    },
    hooks.stopped,
  );
  if (!hooks.stopped()) await runs.finish();
}

async function oneAtATime(
  files: Numbered[],
  label: (i: number, m: number) => string,
  options: PrepareOptions,
  hooks: LaneHooks,
  start: (item: PresignItem) => Promise<void>,
): Promise<void> {
  for (const [i, n] of files.entries()) {
    if (hooks.stopped()) return;
    hooks.status(label(i + 1, files.length));
    const item = await prepared(n, options, hooks);
    if (item) await start(item);
  }
}

export async function runLanes(files: readonly PickedFile[], options: PrepareOptions, hooks: LaneHooks, skip?: (f: PickedFile) => boolean): Promise<void> {
  const { small, large, videos } = splitPick(files, skip);
  await Promise.all([
    smallLane(small, options, hooks),
    oneAtATime(large, (i, m) => `Preparing large file ${i} of ${m}...`, options, hooks, hooks.multipart),
    oneAtATime(videos, (i, m) => `Preparing video ${i} of ${m}...`, options, hooks, hooks.video),
  ]);
}
