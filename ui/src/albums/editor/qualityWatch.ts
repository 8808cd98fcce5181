// What one read of the draft means for the watch over the service's quality pass.
import type { AlbumRecord, GeneratedAlbum } from "../../service/endpoints/albums";

export type QualityStep =
  { kind: "retry" } | { kind: "stop" } | { kind: "improved"; album: AlbumRecord; usedImproved: boolean } | { kind: "final"; status: string };

/** Re-read the draft this long after a pending answer, a failure or a busy editor. */
export const QUALITY_RETRY_MS = 3_000;

const isFinal = (status: string | undefined): status is string => status !== undefined && status !== "pending";

/** Whether a freshly generated album is still waiting for its quality pass. */
export const awaitsQualityPass = (album: AlbumRecord): boolean => !isFinal(album.quality_status);

/**
 * A draft of another generation ends the watch; one neither final nor settled is read again
 * (so is a missing draft: it may not be stored yet); "improved" offers the improved record.
 */
export function qualityStep(generatedAt: string | undefined, draft: GeneratedAlbum | null): QualityStep {
  if (!draft) return { kind: "retry" };
  const { album } = draft;
  if (album.generated_at !== generatedAt) return { kind: "stop" };
  if (!album.layout_final && !isFinal(album.quality_status)) return { kind: "retry" };
  if (album.quality_status === "improved") {
    return { kind: "improved", album: album.improved_album ?? album, usedImproved: album.improved_album !== undefined };
  }
  return { kind: "final", status: album.quality_status ?? "pending" };
}

/**
 * The improved record as the window shows it: the user's spacing kept, the generation it
 * belongs to and its settled status recorded, no further offer inside it.
 */
export function adoptImprovement(current: AlbumRecord, improved: AlbumRecord): AlbumRecord {
  const rest: AlbumRecord = { ...improved };
  delete rest.improved_album;
  return {
    ...rest,
    title: current.title ?? rest.title,
    spacing: current.spacing,
    spacing_in: current.spacing_in,
    spine_gap_in: current.spine_gap_in,
    spine_width_in: current.spine_width_in,
    generated_at: current.generated_at,
    quality_status: "improved",
    layout_final: true,
  };
}
