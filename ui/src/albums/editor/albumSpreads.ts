// The album record as the window shows it: front cover, the spreads in order, back cover, each
// with its frames and the page range people read ("Cover", "Pages 2–3").
import type { AlbumRecord, AlbumSpread } from "../../service/endpoints/albums";
import { coverFrame, recordGap, spreadFrames, type RecordFrame } from "./recordFrames";

export const FRONT_COVER_ID = "cover";
export const BACK_COVER_ID = "back-cover";

export interface ShownSpread {
  /** The spread's key, or "cover" / "back-cover". */
  id: string;
  kind: "cover" | "back-cover" | "spread";
  /** 1-based position among the non-cover spreads; 0 for covers. */
  number: number;
  range: string;
  frames: RecordFrame[];
  background: string | undefined;
  record: AlbumSpread | undefined;
}

/** "Pages {l}–{r}" from the recorded page numbers, else pages 2n and 2n + 1 of the n-th spread. */
export function spreadRange(spread: Pick<AlbumSpread, "page_numbers"> | undefined, n: number): string {
  const [l, r] = spread?.page_numbers ?? [2 * Math.max(1, n), 2 * Math.max(1, n) + 1];
  return `Pages ${l}–${r}`;
}

export function shownSpreads(album: AlbumRecord): ShownSpread[] {
  const gap = recordGap(album);
  const out: ShownSpread[] = [];
  if (album.options?.include_cover !== false && (album.cover || album.cover_photo_id)) {
    out.push({
      id: FRONT_COVER_ID,
      kind: "cover",
      number: 0,
      range: "Cover",
      frames: [coverFrame(album.cover, album.cover_photo_id)],
      background: album.cover?.background_color,
      record: undefined,
    });
  }
  (album.spreads ?? []).forEach((spread, i) => {
    out.push({
      id: spread.key,
      kind: "spread",
      number: i + 1,
      range: spreadRange(spread, i + 1),
      frames: spreadFrames(spread, gap),
      background: spread.background_color,
      record: spread,
    });
  });
  if (album.back_cover) {
    out.push({
      id: BACK_COVER_ID,
      kind: "back-cover",
      number: 0,
      range: "Back cover",
      frames: [coverFrame(album.back_cover)],
      background: album.back_cover.background_color,
      record: undefined,
    });
  }
  return out;
}

export const isCover = (s: ShownSpread): boolean => s.kind !== "spread";
