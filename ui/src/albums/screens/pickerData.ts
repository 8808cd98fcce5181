// The picker's reads: the album's edited photos, its analysis progress and the service's selection.
import { useEffect, useRef } from "react";
import { cacheKeys, invalidateAlbumPicks } from "../../service/cache";
import { useServiceData } from "../../service/data/useServiceData";
import { analysisStatus, analyzePhotos, autoSelectPhotos, listAlbumPhotos, type PickerPhoto } from "../../service/endpoints/albums";

export const ANALYSIS_POLL_MS = 4_000;
export const AUTO_SELECT_POLL_MS = 5_000;

/** Albums whose never-analysed photos were already sent for analysis in this window. */
const analysisStarted = new Set<string>();

/** The album's edited photos; the first read also starts analysis of photos that never had one. */
async function loadPickerPhotos(bookingId: string, albumId: string): Promise<PickerPhoto[]> {
  const photos = await listAlbumPhotos(bookingId, albumId, "edited");
  if (!analysisStarted.has(albumId)) {
    analysisStarted.add(albumId);
    const fresh = photos.filter((p) => !p.analysis_status).map((p) => p.photo_id);
    if (fresh.length > 0) await analyzePhotos(bookingId, albumId, { selected_photo_ids: fresh, reanalyze: false });
  }
  return photos;
}

/** Reloads every `ms` while `active`. */
function usePoll(active: boolean, ms: number, reload: () => void): void {
  useEffect(() => {
    if (!active) return;
    const timer = setInterval(reload, ms);
    return () => clearInterval(timer);
  }, [active, ms, reload]);
}

export function usePickerData(bookingId: string, albumId: string, pages: number, photoCount?: number) {
  const photos = useServiceData(cacheKeys.albumPhotos(albumId, "edited"), () => loadPickerPhotos(bookingId, albumId));
  const analysis = useServiceData(cacheKeys.albumAnalysis(albumId), () => analysisStatus(bookingId, albumId, { file_type: "edited" }));
  // Asked for by the user: the service recomputes its selection instead of answering from its own cache.
  const refreshNext = useRef(false);
  const auto = useServiceData(cacheKeys.albumAutoSelect(albumId, pages, photoCount), () => {
    const refresh = refreshNext.current;
    refreshNext.current = false;
    return autoSelectPhotos(bookingId, albumId, { refresh, max_pages: pages, photo_count: photoCount });
  });
  const complete = analysis.data?.complete === true;
  const stillRunning = auto.data?.warnings.some((w) => w.includes("still in progress")) === true;

  usePoll(!complete, ANALYSIS_POLL_MS, analysis.reload);
  usePoll(!complete || stillRunning, AUTO_SELECT_POLL_MS, auto.reload);

  // When analysis finishes, the photos' judgements and the selection are read again.
  const sawIncomplete = useRef(false);
  useEffect(() => {
    if (analysis.data && !analysis.data.complete) sawIncomplete.current = true;
    if (complete && sawIncomplete.current) {
      sawIncomplete.current = false;
      invalidateAlbumPicks(albumId);
    }
  }, [analysis.data, complete, albumId]);

  const refreshSelection = () => {
    refreshNext.current = true;
    auto.reload();
  };

  return { photos, analysis, auto, refreshSelection, analysing: !complete || stillRunning };
}
