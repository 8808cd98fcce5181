// The presign step for one run of prepared small files: duplicates become completed entries
// without a request, the rest get addresses from "/uploads/presign" and become queue entries.
import { presignUploads, type PresignAnswer, type PresignedFile, type UploadFileSpec } from "../service/endpoints/uploads";
import { completedEntry, entryFor, entryId, failedEntry } from "./entries";
import { comparableName } from "./fileTypes";
import { photoMetadataOf, type PreparedFile } from "./prepare";
import { contextBody, type UploadDestination } from "./session";
import type { QueueEntry } from "./types";

export interface PresignItem {
  prepared: PreparedFile;
  /** Position in the user's pick, from 1. */
  sequence: number;
}

export interface PresignInput {
  destination: UploadDestination;
  sessionId: string | null;
  /** Comparable names the gallery already holds for this upload type. */
  duplicates: ReadonlySet<string>;
}

export interface PresignOutcome {
  entries: QueueEntry[];
  answer: PresignAnswer | null;
  /** Temporary copies no entry carries (dropped proofs), to clean with the upload. */
  orphans: string[];
}

const usable = (f: PresignedFile | undefined): f is PresignedFile & { presigned_url: string; storage_key: string } => !!f?.presigned_url && !!f.storage_key;

function answerFinder(files: PresignedFile[]) {
  const byName = new Map(files.map((f) => [comparableName(f.name), f]));
  return (name: string, position: number) => byName.get(comparableName(name)) ?? files[position];
}

export async function presignRun(run: PresignItem[], input: PresignInput): Promise<PresignOutcome> {
  const { uploadType } = input.destination;
  const entries: QueueEntry[] = [];
  const orphans: string[] = [];
  const requested = run.filter((item) => {
    if (!input.duplicates.has(comparableName(item.prepared.source.name))) return true;
    entries.push(completedEntry({ ...entryFor(item.prepared, uploadType), id: entryId(item.prepared.source.name, "skip") }, { skippedExisting: true }));
    orphans.push(...item.prepared.tempPaths);
    return false;
  });
  if (requested.length === 0) return { entries, answer: null, orphans };

  const files: UploadFileSpec[] = [
    ...requested.map(({ prepared: p }) => ({ name: p.source.name, size: p.size, mime_type: p.mimeType })),
    ...requested.flatMap(({ prepared: p }) => (p.proof ? [{ name: p.proof.name, size: p.proof.size, mime_type: "image/jpeg" }] : [])),
  ];
  let answer: PresignAnswer;
  try {
    answer = await presignUploads({ ...contextBody(input.destination), ...(input.sessionId ? { upload_id: input.sessionId } : {}), files });
  } catch (e) {
    const text = e instanceof Error && e.message ? e.message : "Failed to get upload URL";
    entries.push(...requested.map(({ prepared }) => failedEntry(entryFor(prepared, uploadType), `Upload request failed: ${text}`)));
    return { entries, answer: null, orphans };
  }

  const find = answerFinder(answer.files);
  // Proofs follow the photos in the request, in the photos' order.
  const proofPosition = new Map<number, number>();
  requested.forEach(({ prepared }, i) => prepared.proof && proofPosition.set(i, requested.length + proofPosition.size));
  const rejected = new Map(answer.rejected_files.map((r) => [comparableName(r.name), r.error]));
  const sessionId = answer.upload_id ?? input.sessionId ?? undefined;
  requested.forEach(({ prepared: p, sequence }, position) => {
    const base = entryFor(p, uploadType);
    const refused = rejected.get(comparableName(p.source.name));
    if (refused !== undefined) {
      entries.push(failedEntry(base, refused));
      orphans.push(...p.tempPaths);
      return;
    }
    const file = find(p.source.name, position);
    const proofAnswer = p.proof ? find(p.proof.name, proofPosition.get(position) ?? -1) : undefined;
    const proof = p.proof && usable(proofAnswer) && !proofAnswer.already_uploaded ? { file: p.proof, answer: proofAnswer } : null;
    if (p.proof && !proof && !proofAnswer?.already_uploaded) {
      console.warn(`[uploads] no usable address for the proof of ${p.source.name}; it is left out`);
      orphans.push(p.proof.path);
    }
    const proofEntry = proof && {
      ...base,
      id: entryId(proof.file.name),
      name: proof.answer.name || proof.file.name,
      path: proof.file.path,
      size: proof.file.size,
      contentType: "image/jpeg",
      mimeType: "image/jpeg",
      presignedUrl: proof.answer.presigned_url,
      presignedExpiresAt: proof.answer.expires_at,
      storageKey: proof.answer.storage_key,
      sessionUploadId: proof.answer.upload_id ?? sessionId,
      isProof: true,
    };
    if (file?.already_uploaded) {
      entries.push(completedEntry(base, { storageKey: file.storage_key, sessionUploadId: file.upload_id ?? sessionId }));
      if (proofEntry) entries.push(proofEntry);
      return;
    }
    if (!usable(file)) {
      entries.push(failedEntry(base, "Missing presigned URL for this file"));
      return;
    }
    const name = file.name || p.source.name;
    const metadata = photoMetadataOf(p, file.storage_key, sequence, name);
    if (proofEntry) metadata.proof_storage_key = proofEntry.storageKey;
    entries.push({
      ...base,
      name,
      presignedUrl: file.presigned_url,
      presignedExpiresAt: file.expires_at,
      storageKey: file.storage_key,
      sessionUploadId: file.upload_id ?? sessionId,
      contentType: file.mime_type ?? base.contentType,
      mimeType: file.mime_type ?? base.mimeType,
      photoMetadata: metadata,
    });
    if (proofEntry) entries.push(proofEntry);
  });
  return { entries, answer, orphans };
}
