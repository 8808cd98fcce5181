// The client's proofing of the album: read at start, every minute and whenever the window
// gains focus, never two reads at once; comment status changes show at once.
import { useCallback, useEffect, useLayoutEffect, useRef } from "react";
import { cacheKeys, dataCache } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { getProofing, setCommentStatus, type Proofing, type ProofingComment } from "../../service/endpoints/albums";

export const PROOFING_REFRESH_MS = 60_000;

const withComment = (p: Proofing | undefined, id: string, change: (c: ProofingComment) => ProofingComment): Proofing =>
  p ? { ...p, comments: p.comments.map((c) => (c.id === id ? change(c) : c)) } : { published: false, comments: [] };

export function useProofing(bookingId: string, albumId: string) {
  const key = cacheKeys.albumProofing(albumId);
  const { data, error, loading, refreshing, reload } = useServiceData(key, () => getProofing(bookingId, albumId));
  // Set as the read's state is committed, so a focus right after an answer already sees it.
  const busy = useRef(false);
  useLayoutEffect(() => {
    busy.current = loading || refreshing;
  });
  const refresh = useCallback(() => {
    if (!busy.current) reload();
  }, [reload]);

  useEffect(() => {
    const timer = setInterval(refresh, PROOFING_REFRESH_MS);
    window.addEventListener("focus", refresh);
    return () => {
      clearInterval(timer);
      window.removeEventListener("focus", refresh);
    };
  }, [refresh]);

  const mutate = useMutation();
  const setStatus = useCallback(
    async (comment: ProofingComment) => {
      const status = comment.status === "open" ? "resolved" : "open";
      const r = await mutate<Proofing, ProofingComment>({
        key,
        optimistic: (p) => withComment(p, comment.id, (c) => ({ ...c, status })),
        send: () => setCommentStatus(bookingId, albumId, comment.id, status),
        failure: "Couldn't update the comment",
      });
      if (r.ok && r.value)
        dataCache.set(
          key,
          withComment(dataCache.peek<Proofing>(key), comment.id, () => r.value),
        );
    },
    [mutate, key, bookingId, albumId],
  );

  return { proofing: data, error, loading, refresh, setStatus };
}
