// Finding a failed file's original again, so its temporary copy can be made anew.
import { openFolderDialog, pathExists } from "../host/files";
import { collectUploadPaths } from "../host/uploadCommands";
import { comparableName, folderOf, isTemporaryCopy } from "./fileTypes";
import type { UploadSession } from "./session";
import type { PickedFile, QueueEntry } from "./types";

const join = (folder: string, name: string) => (folder ? `${folder}${folder.includes("\\") ? "\\" : "/"}${name}` : name);

/** The first candidate that exists: the entry's original, the sent file, the remembered source, the originals' folder. */
export async function findOriginal(e: QueueEntry, session: UploadSession, folders: readonly string[]): Promise<string | null> {
  const remembered = session.sourceFiles[e.name]?.path;
  const candidates = [e.originalPath, e.path, remembered, ...folders.map((f) => join(f, e.name))];
  for (const c of candidates) {
    if (c && !isTemporaryCopy(c) && (await pathExists(c))) return c;
  }
  return null;
}

/** Folders holding the other originals of the upload (never the temporary folder). */
export function originalsFolders(entries: readonly QueueEntry[], session: UploadSession): string[] {
  const paths = [...entries.map((e) => e.originalPath), ...Object.values(session.sourceFiles).map((f) => f.path)];
  return [...new Set(paths.filter((p): p is string => !!p && !isTemporaryCopy(p)).map(folderOf))];
}

/** Asks the user for the folder of the originals and lists it; null when the dialog is dismissed. */
export async function askForOriginals(): Promise<Map<string, PickedFile> | null> {
  const folder = await openFolderDialog();
  if (!folder) return null;
  return new Map((await collectUploadPaths([folder])).map((f) => [comparableName(f.name), f]));
}
