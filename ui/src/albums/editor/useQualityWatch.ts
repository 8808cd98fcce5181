// Watching the service's quality pass over a freshly generated album: the draft is read again
// every 3 s (later while the window is busy) until it settles or another generation replaces it.
import { useEffect, useRef } from "react";
import { getAlbumDraft } from "../../service/endpoints/albums";
import { QUALITY_RETRY_MS, qualityStep, type QualityStep } from "./qualityWatch";

interface Watch {
  bookingId: string;
  albumId: string | undefined;
  /** The generation watched; the watch runs while this is set. */
  generatedAt: string | undefined;
  enabled: boolean;
  busy: boolean;
  onImproved: (step: Extract<QualityStep, { kind: "improved" }>) => void;
  onFinal: (status: string) => void;
}

/**
 * A background watch rather than screen data: one read at a time, each scheduled by the answer
 * before it, ending for good once the pass settles.
 */
export function useQualityWatch({ bookingId, albumId, generatedAt, enabled, busy, onImproved, onFinal }: Watch): void {
  const latest = useRef({ busy, onImproved, onFinal });
  useEffect(() => {
    latest.current = { busy, onImproved, onFinal };
  });

  useEffect(() => {
    if (!enabled || !albumId) return;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const later = () => {
      timer = setTimeout(() => void check(), QUALITY_RETRY_MS);
    };
    const check = async () => {
      if (latest.current.busy) return later();
      const step = await getAlbumDraft(bookingId, albumId).then(
        (draft) => qualityStep(generatedAt, draft),
        (): QualityStep => ({ kind: "retry" }),
      );
      if (stopped) return;
      if (step.kind === "retry") later();
      else if (step.kind === "improved") latest.current.onImproved(step);
      else if (step.kind === "final") latest.current.onFinal(step.status);
    };
    void check();
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, [enabled, bookingId, albumId, generatedAt]);
}
