// Saving a document into a folder the user picks, through the desktop host.
import { hasHost, invoke } from "../../../host";

export const DESKTOP_ONLY = "Only available in the desktop app";

/** The written path; null when the user cancelled the folder choice. */
export async function saveToChosenFolder(fileName: string, bytes: Uint8Array): Promise<string | null> {
  if (!hasHost()) throw new Error(DESKTOP_ONLY);
  const folder = await invoke("open_folder_dialog", {});
  if (typeof folder !== "string" || folder === "") return null;
  const path = `${folder.replace(/\/+$/, "")}/${fileName.replace(/[/\\]/g, "-")}`;
  // Byte arrays cross the bridge as JSON lists of numbers.
  await invoke("write_binary_file", { path, data: Array.from(bytes) });
  return path;
}

export function base64Of(bytes: Uint8Array): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

export function bytesOf(base64: string): Uint8Array {
  return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
}
