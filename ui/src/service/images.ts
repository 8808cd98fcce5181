import { settings } from "./settings";

/** Image address for a storage key; full addresses pass through unchanged. */
export function imageUrl(keyOrUrl: string | null | undefined): string | null {
  if (!keyOrUrl) return null;
  if (keyOrUrl.startsWith("http://") || keyOrUrl.startsWith("https://")) return keyOrUrl;
  return `${settings().imageHostUrl}/${keyOrUrl.replace(/^\//, "")}`;
}

export function withCacheBust(url: string, version: string | number): string {
  return `${url}${url.includes("?") ? "&" : "?"}v=${encodeURIComponent(String(version))}`;
}
