// Which spread a client's comment belongs to, and the open comments per spread.
import type { ProofingComment } from "../../service/endpoints/albums";
import { FRONT_COVER_ID, type ShownSpread } from "./albumSpreads";

/**
 * The front cover for index -1 or key "cover"; else the spread with that key; else the
 * `spread_index`-th non-cover spread (counted from 0, as the record numbers them). Null when
 * the comment names a spread the album no longer has.
 */
export function commentSpreadId(comment: Pick<ProofingComment, "spread_index" | "spread_key">, spreads: readonly ShownSpread[]): string | null {
  if (comment.spread_index === -1 || comment.spread_key === FRONT_COVER_ID) return FRONT_COVER_ID;
  if (comment.spread_key && spreads.some((s) => s.id === comment.spread_key)) return comment.spread_key;
  const inner = spreads.filter((s) => s.kind === "spread");
  return inner[comment.spread_index]?.id ?? null;
}

/** Open comments per spread id. */
export function openCommentCounts(comments: readonly ProofingComment[], spreads: readonly ShownSpread[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const c of comments) {
    if (c.status !== "open") continue;
    const id = commentSpreadId(c, spreads);
    if (id !== null) counts.set(id, (counts.get(id) ?? 0) + 1);
  }
  return counts;
}

export const openCount = (comments: readonly ProofingComment[]): number => comments.filter((c) => c.status === "open").length;
