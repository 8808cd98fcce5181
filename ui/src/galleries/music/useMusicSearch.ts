// The library search behind the music dialog: sent 450 ms after the last keystroke, from two
// characters on. The data hook drops answers for an older text, so a newer search always wins.
import { searchMusic, type MusicTrack } from "../../service/endpoints/music";
import { useServiceData } from "../../service/data/useServiceData";
import { useDebounced } from "../../lib/useDebounced";

export const SEARCH_DELAY_MS = 450;
export const SEARCH_MIN_CHARS = 2;

export function searchKey(galleryId: string, text: string): string | null {
  const q = text.trim();
  return q.length < SEARCH_MIN_CHARS ? null : `music:search:${galleryId}:${q.toLowerCase()}`;
}

export function useMusicSearch(galleryId: string, text: string) {
  const settled = useDebounced(text, SEARCH_DELAY_MS);
  const key = searchKey(galleryId, settled);
  const result = useServiceData<MusicTrack[]>(key, async (signal) => (await searchMusic(galleryId, settled.trim(), signal)).tracks ?? []);
  return { ...result, searched: key !== null, waiting: text !== settled };
}
