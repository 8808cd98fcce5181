// Whether the album changed since it was published: a signature of what the client sees.
import type { AlbumRecord } from "../../service/endpoints/albums";

/** JSON of cover, back cover, spreads, size, spacing, spacing in inches, spine gap and spine width. */
export function publishSignature(album: AlbumRecord): string {
  return JSON.stringify([
    album.cover ?? null,
    album.back_cover ?? null,
    album.spreads ?? [],
    album.album_size ?? null,
    album.spacing ?? null,
    album.spacing_in ?? null,
    album.spine_gap_in ?? null,
    album.spine_width_in ?? null,
  ]);
}

/**
 * True when published and the album's signature differs from the published one; before a
 * published signature is known, the service's own flag.
 */
export function hasUnpublishedChanges(
  status: { published: boolean; has_unpublished_changes?: boolean } | undefined,
  current: string | null,
  published: string | null,
): boolean {
  if (!status?.published) return false;
  if (current === null || published === null) return status.has_unpublished_changes === true;
  return current !== published;
}
