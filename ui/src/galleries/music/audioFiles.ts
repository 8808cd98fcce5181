// The studio's own track on disk: the audio file dialog, its size check, the content type it
// is uploaded as, and a playable address for the dialog's player.
import { dialog } from "../../host";
import { readFileBytes, statFile } from "../../host/files";

export const MAX_TRACK_BYTES = 20 * 1024 * 1024;
export const TOO_LARGE = "Track must be under 20MB";
const AUDIO_TYPES: Record<string, string> = { mp3: "audio/mpeg", m4a: "audio/mp4", aac: "audio/aac", wav: "audio/wav", ogg: "audio/ogg" };

export interface LocalTrack {
  path: string;
  name: string;
  size: number;
}

export function audioContentType(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  return AUDIO_TYPES[dot < 0 ? "" : fileName.slice(dot + 1).toLowerCase()] ?? "audio/mpeg";
}

/** The chosen audio file, null when the dialog was cancelled; a file above the limit is refused before any request. */
export async function chooseAudioFile(): Promise<LocalTrack | null> {
  const picked = await dialog.open({ title: "Choose an audio file", multiple: false, filters: [{ name: "Audio", extensions: Object.keys(AUDIO_TYPES) }] });
  const path = Array.isArray(picked) ? picked[0] : picked;
  if (!path) return null;
  const entry = await statFile(path);
  const track = { path, name: entry.name ?? path.split(/[\\/]/).pop() ?? path, size: entry.size };
  if (track.size > MAX_TRACK_BYTES) throw new Error(TOO_LARGE);
  return track;
}

/** A blob address of the file's bytes, for the dialog's player; revoke it when done. */
export async function localAudioUrl(track: LocalTrack): Promise<string> {
  const data = await readFileBytes(track.path);
  return URL.createObjectURL(new Blob([data], { type: audioContentType(track.name) }));
}
