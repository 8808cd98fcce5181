// Web renditions of the photos an upload stored: made by the host from the file that was
// sent, uploaded to the addresses the service names, then reported. Nothing here fails the upload.
import { completeRenditions, presignRenditions } from "../service/endpoints/uploads";
import { cleanupTempFiles, makeRenditionsToTemp, uploadFile } from "../host/uploadCommands";
import { fileKind } from "../lib/fileKinds";
import { runWorkers } from "./pool";
import type { QueueEntry } from "./types";

export const RENDITION_BATCH = 50;
export const RENDITION_WORKERS = 4;

export function needsRenditions(e: QueueEntry): e is QueueEntry & { storageKey: string } {
  return e.status === "completed" && !e.isProof && !e.skippedExisting && e.uploadMethod !== "stream" && fileKind(e.name) !== "video" && !!e.storageKey;
}

async function renditionsOf(e: QueueEntry & { storageKey: string }, addresses: Map<string, string>): Promise<boolean> {
  let made: { name: string; tempPath: string }[] = [];
  try {
    made = await makeRenditionsToTemp(e.path);
    for (const r of made) {
      const url = addresses.get(r.name);
      if (!url) throw new Error(`no address for rendition '${r.name}'`);
      const sent = await uploadFile({ url, filePath: r.tempPath, fileId: `rendition-${r.name}-${e.storageKey}`, contentType: "image/jpeg" });
      if (!sent.success) throw new Error(sent.error ?? "Upload failed");
    }
    return true;
  } catch (err) {
    console.warn(`[renditions] ${e.name}:`, err);
    return false;
  } finally {
    await cleanupTempFiles(made.map((r) => r.tempPath));
  }
}

export async function makeRenditions(entries: readonly QueueEntry[]): Promise<void> {
  const photos = entries.filter(needsRenditions);
  for (let i = 0; i < photos.length; i += RENDITION_BATCH) {
    const batch = photos.slice(i, i + RENDITION_BATCH);
    try {
      const slots = await presignRenditions(batch.map((e) => e.storageKey));
      const byKey = new Map(slots.files.map((f) => [f.storage_key, new Map(f.renditions.map((r) => [r.name, r.presigned_url]))]));
      const done = new Set<string>();
      await runWorkers(batch, RENDITION_WORKERS, async (e) => {
        if (await renditionsOf(e, byKey.get(e.storageKey) ?? new Map<string, string>())) done.add(e.storageKey);
      });
      const finished = batch.map((e) => e.storageKey).filter((k) => done.has(k));
      if (finished.length > 0) await completeRenditions(finished);
    } catch (err) {
      console.warn("[renditions] batch failed:", err);
    }
  }
}
