// Start and finish of a track as saved: a start only when above 0, a finish only when before
// the track's end; and the times as the dialog shows them.

export interface TrackRange {
  start: number;
  end: number;
}

export function savedTimes(range: TrackRange, duration: number): { music_start_seconds: number | null; music_end_seconds: number | null } {
  const start = Math.max(0, range.start);
  return {
    music_start_seconds: start > 0 ? start : null,
    music_end_seconds: range.end < duration ? range.end : null,
  };
}

/** "1:05" for 65.4 seconds. */
export function clockText(seconds: number): string {
  const t = Math.max(0, Math.floor(seconds));
  return `${Math.floor(t / 60)}:${String(t % 60).padStart(2, "0")}`;
}

/** The track's artist and title as one name. */
export function trackLabel(t: { name: string; artistName?: string }): string {
  return [t.artistName, t.name].filter((p) => p && p.trim() !== "").join(" — ");
}
