// Typed calls of the host's file commands: the folder dialog, writing, reading and checking files.
import { asRecord } from "../lib/json";
import { hasHost, invoke } from "./bridge";

export const DESKTOP_ONLY = "Only available in the desktop app";

/** The chosen folder; null when the user cancelled. */
export async function openFolderDialog(): Promise<string | null> {
  const folder = await invoke("open_folder_dialog", {});
  return typeof folder === "string" && folder !== "" ? folder : null;
}

/** Writes `bytes` as `fileName` inside `folder`; a name never leaves the folder. The written path. */
export async function writeFileInto(folder: string, fileName: string, bytes: Uint8Array): Promise<string> {
  const path = `${folder.replace(/\/+$/, "")}/${fileName.replace(/[/\\]/g, "-")}`;
  // Byte arrays cross the bridge as JSON lists of numbers.
  await invoke("write_binary_file", { path, data: Array.from(bytes) });
  return path;
}

/** The written path; null when the user cancelled the folder choice. */
export async function saveToChosenFolder(fileName: string, bytes: Uint8Array): Promise<string | null> {
  if (!hasHost()) throw new Error(DESKTOP_ONLY);
  const folder = await openFolderDialog();
  return folder === null ? null : writeFileInto(folder, fileName, bytes);
}

/** The file's name and size on disk. */
export async function statFile(path: string): Promise<{ name?: string; size: number }> {
  const entry = asRecord(await invoke("stat_file", { path }));
  return { name: typeof entry.name === "string" ? entry.name : undefined, size: Number(entry.size) || 0 };
}

export async function readFileBytes(path: string): Promise<Uint8Array<ArrayBuffer>> {
  const bytes = await invoke("read_file_bytes", { path });
  return Uint8Array.from(Array.isArray(bytes) ? (bytes as number[]) : []);
}

/** An error counts as absent. */
export async function pathExists(path: string): Promise<boolean> {
  try {
    return (await invoke("path_exists", { path })) === true;
  } catch {
    return false;
  }
}
