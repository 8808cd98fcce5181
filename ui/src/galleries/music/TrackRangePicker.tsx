// "Start & finish": two handles over the track's real length, and a player that plays the
// chosen part of the track.
import { useEffect, useRef, useState } from "react";
import { clockText, type TrackRange } from "./trackTimes";

export function TrackRangePicker({
  url,
  range,
  onRange,
  onDuration,
  duration,
}: {
  /** Null while the track's address is being fetched. */
  url: string | null;
  range: TrackRange;
  onRange: (r: TrackRange) => void;
  duration: number | null;
  onDuration: (seconds: number) => void;
}) {
  const audio = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);
  const rangeRef = useRef(range);
  useEffect(() => {
    rangeRef.current = range;
  });

  // Streamed files may learn their length only after the metadata: take the first real one.
  const found = (d: number) => {
    if (duration === null && Number.isFinite(d) && d > 0) onDuration(d);
  };

  const play = () => {
    const el = audio.current;
    if (!el) return;
    if (playing) return el.pause();
    if (el.currentTime < range.start || el.currentTime >= range.end) el.currentTime = range.start;
    void el.play().catch(() => setPlaying(false));
  };

  return (
    <section className="music-range" aria-label="Start & finish">
      <h3>Start &amp; finish</h3>
      <p className="muted small">Drag the handles to set where playback starts and stops.</p>
      {url && (
        <audio
          ref={audio}
          src={url}
          preload="metadata"
          data-testid="music-track-audio"
          onLoadedMetadata={(e) => found(e.currentTarget.duration)}
          onDurationChange={(e) => found(e.currentTarget.duration)}
          onPlay={() => setPlaying(true)}
          onPause={() => setPlaying(false)}
          onTimeUpdate={(e) => {
            if (e.currentTarget.currentTime >= rangeRef.current.end) e.currentTarget.pause();
          }}
        />
      )}
      {duration === null ? (
        <p className="muted" role="status">
          Loading track length…
        </p>
      ) : (
        <div className="music-handles">
          <label>
            <span>
              Start <strong>{clockText(range.start)}</strong>
            </span>
            <input
              type="range"
              aria-label="Start"
              min={0}
              max={duration}
              step={0.1}
              value={range.start}
              onChange={(e) => onRange({ start: Math.min(Number(e.target.value), range.end), end: range.end })}
            />
          </label>
          <label>
            <span>
              Finish <strong>{clockText(range.end)}</strong>
            </span>
            <input
              type="range"
              aria-label="Finish"
              min={0}
              max={duration}
              step={0.1}
              value={range.end}
              onChange={(e) => onRange({ start: range.start, end: Math.max(Number(e.target.value), range.start) })}
            />
          </label>
          <button type="button" className="btn ghost small" onClick={play}>
            {playing ? "Pause" : "Play from start"}
          </button>
          <span className="muted small">
            {clockText(range.end - range.start)} of {clockText(duration)}
          </span>
        </div>
      )}
    </section>
  );
}
