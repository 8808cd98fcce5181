// Typed call of the host's album image cache: it downloads each address into its local cache.
import { asRecord } from "../lib/json";
import { invoke } from "./bridge";

export interface CacheItem {
  url: string;
  cache_key: string;
  storage_key: string;
}

/** The local path of each item the host cached; rows it could not read are left out. */
export async function cacheAlbumImages(items: CacheItem[]): Promise<{ storage_key: string; path: string }[]> {
  const answer = await invoke("cache_album_images", { items });
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((r: unknown) => {
    const row = asRecord(r);
    return typeof row.storage_key === "string" && typeof row.path === "string" ? [{ storage_key: row.storage_key, path: row.path }] : [];
  });
}
