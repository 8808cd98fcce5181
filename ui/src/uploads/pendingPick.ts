// The pick of a start whose files are not all in the queue yet. It is stored before the first
// file is prepared and forgotten once every file has its entry, so a program that ended while
// preparing or asking for addresses sends the missing files at its next start.
import { isRecord } from "../lib/json";
import { storeGet, storeSet } from "../service/store";
import { storeKeys } from "../service/keys";
import type { UploadRequest, UploadSession } from "./session";
import type { PickedFile } from "./types";

export interface PendingPick {
  /** One upload type's start, with every file of it. */
  request: UploadRequest;
  followUp?: PickedFile[];
  sourceFiles: UploadSession["sourceFiles"];
  /** The whole pick's count, also when this start is the second half of a mixed pick. */
  fileCount: number;
}

const isPicked = (v: unknown): v is PickedFile => isRecord(v) && typeof v.name === "string" && typeof v.path === "string" && typeof v.size === "number";

function readPending(raw: unknown): PendingPick | null {
  if (!isRecord(raw) || !isRecord(raw.request) || !isRecord(raw.sourceFiles)) return null;
  const request = raw.request as unknown as UploadRequest;
  if (!Array.isArray(request.filePaths) || !request.filePaths.every(isPicked) || typeof request.uploadType !== "string") return null;
  return {
    request,
    followUp: Array.isArray(raw.followUp) ? raw.followUp.filter(isPicked) : undefined,
    sourceFiles: raw.sourceFiles as UploadSession["sourceFiles"],
    fileCount: typeof raw.fileCount === "number" ? raw.fileCount : request.filePaths.length,
  };
}

export async function loadPendingPick(): Promise<PendingPick | null> {
  try {
    return readPending(await storeGet(storeKeys.uploadPendingPick));
  } catch (e) {
    console.warn("[uploads] reading the pending pick failed:", e);
    return null;
  }
}

/** Null forgets the pick. */
export async function savePendingPick(pick: PendingPick | null): Promise<void> {
  try {
    await storeSet(storeKeys.uploadPendingPick, pick);
  } catch (e) {
    console.warn("[uploads] storing the pending pick failed:", e);
  }
}
