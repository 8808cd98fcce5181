// The music dialog: find a track (library search, the studio's favourites, or its own file),
// preview it, set where it starts and stops, and hand the choice to `onSave`.
import { useCallback, useEffect, useState } from "react";
import { Dialog } from "../../components/Dialog";
import { Tabs, type Tab } from "../../components/Tabs";
import { useServiceData } from "../../service/data/useServiceData";
import { encoreMusic, previewMusic, type EncoreTrack, type MusicTrack } from "../../service/endpoints/music";
import { useToast } from "../../lib/toast";
import { chooseAudioFile, localAudioUrl, type LocalTrack } from "./audioFiles";
import type { MusicChoice } from "./musicChoice";
import { TrackRangePicker } from "./TrackRangePicker";
import { clockText, trackLabel, type TrackRange } from "./trackTimes";
import { useMusicSearch } from "./useMusicSearch";
import { useTrackPlayer } from "./useTrackPlayer";
import "./music.css";

export interface MusicDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The gallery whose library, favourites and upload addresses the dialog uses. */
  galleryId: string;
  title: string;
  intro: string;
  /** "gallery" or "photobook", as in "…starts and stops in the gallery." */
  target: string;
  /** True when saved: the dialog closes. */
  onSave: (choice: MusicChoice) => Promise<boolean>;
}

type TabId = "search" | "favorites" | "upload";
type Source = { kind: "search"; track: MusicTrack } | { kind: "favorite"; track: EncoreTrack } | { kind: "upload"; file: LocalTrack };

const PREVIEW_FAILED = "Could not play this preview";

export function MusicDialog(props: MusicDialogProps) {
  return (
    <Dialog open={props.open} onOpenChange={props.onOpenChange} title={props.title}>
      {props.open && <MusicDialogBody {...props} />}
    </Dialog>
  );
}

function MusicDialogBody({ galleryId, intro, target, onSave, onOpenChange }: MusicDialogProps) {
  const toast = useToast();
  const onPreviewFailure = useCallback(() => toast(PREVIEW_FAILED, "error"), [toast]);
  const previews = useTrackPlayer(onPreviewFailure);
  const { address } = previews;
  const [tab, setTab] = useState<TabId>("search");
  const [text, setText] = useState("");
  const search = useMusicSearch(galleryId, text);
  const encore = useServiceData<EncoreTrack[]>(`music:encore:${galleryId}`, async () => (await encoreMusic(galleryId)).tracks ?? []);
  const favorites = encore.data ?? [];

  const [chosen, setChosen] = useState<Source | null>(null);
  const [chosenUrl, setChosenUrl] = useState<string | null>(null);
  const [duration, setDuration] = useState<number | null>(null);
  const [range, setRange] = useState<TrackRange>({ start: 0, end: 0 });
  const [saving, setSaving] = useState(false);
  const learnDuration = useCallback((seconds: number) => {
    setDuration(seconds);
    setRange({ start: 0, end: seconds });
  }, []);

  const previewOf = useCallback(
    (t: MusicTrack) => () => (t.audioUrl ? Promise.resolve(t.audioUrl) : previewMusic(galleryId, t.id).then((r) => r.url)),
    [galleryId],
  );

  // The chosen track's address: the preview (fetched once per track), the favourite's, or the local file's bytes.
  useEffect(() => {
    if (!chosen) return;
    let live = true;
    let blob: string | null = null;
    setChosenUrl(null);
    // A library track comes with its length; a local file's is learnt from the player. The web
    // view's player may report no length for a stream until it plays.
    const known = chosen.kind === "upload" ? 0 : chosen.track.duration;
    if (known > 0) learnDuration(known);
    else setDuration(null);
    const url = chosen.kind === "upload" ? localAudioUrl(chosen.file) : address(chosen.track.id, previewOf(chosen.track));
    url.then(
      (u) => {
        if (chosen.kind === "upload") blob = u;
        if (live) setChosenUrl(u);
        else if (blob) URL.revokeObjectURL(blob);
      },
      () => live && toast(PREVIEW_FAILED, "error"),
    );
    return () => {
      live = false;
      if (blob) URL.revokeObjectURL(blob);
    };
  }, [chosen, address, previewOf, toast, learnDuration]);

  const choose = (source: Source) => {
    previews.stop();
    setChosen(source);
  };

  const pickFile = async () => {
    try {
      const file = await chooseAudioFile();
      if (file) choose({ kind: "upload", file });
    } catch (e) {
      toast(e instanceof Error ? e.message : String(e), "error");
    }
  };

  const save = async () => {
    if (!chosen || duration === null) return;
    setSaving(true);
    const ok = await onSave({ ...chosen, range, duration });
    setSaving(false);
    if (ok) onOpenChange(false);
  };

  const trackRow = (t: MusicTrack, kind: "search" | "favorite") => (
    <li key={`${kind}:${t.id}`} className={chosen && chosen.kind === kind && chosen.track.id === t.id ? "chosen" : ""}>
      <button
        type="button"
        className="btn ghost small"
        aria-label={`${previews.playing === t.id ? "Pause" : "Play"} preview of ${t.name}`}
        onClick={() => void previews.toggle(t.id, previewOf(t))}
      >
        {previews.playing === t.id ? "Pause" : "Play preview"}
      </button>
      <span className="music-track">
        <strong>{t.name}</strong>
        <span className="muted small">{[t.artistName, t.duration > 0 ? clockText(t.duration) : ""].filter(Boolean).join(" · ")}</span>
      </span>
      <button type="button" className="btn ghost small" onClick={() => choose(kind === "search" ? { kind, track: t } : { kind, track: t })}>
        Choose
      </button>
    </li>
  );

  const searchTab = (
    <div className="music-search">
      <input
        type="search"
        aria-label="Search music"
        placeholder="Search for a mood, genre, or artist…"
        value={text}
        autoFocus
        onChange={(e) => setText(e.target.value)}
      />
      {search.error ? (
        <p className="muted" role="alert">
          Could not search music
        </p>
      ) : search.searched && search.data && search.data.length === 0 && !search.waiting ? (
        <div className="music-empty">
          <strong>No matches</strong>
          <span className="muted small">Try another mood, genre, or a shorter search term.</span>
        </div>
      ) : (
        <ul className="music-list" aria-label="Search results" aria-busy={search.loading || search.waiting}>
          {search.searched && (search.data ?? []).map((t) => trackRow(t, "search"))}
        </ul>
      )}
    </div>
  );

  const tabs: Tab<TabId>[] = [
    { id: "search", label: "Search", content: searchTab },
    ...(favorites.length > 0
      ? [
          {
            id: "favorites" as const,
            label: "Your favorite music",
            content: (
              <div>
                <p className="muted small">Music you have already used in other galleries.</p>
                <ul className="music-list">{favorites.map((t) => trackRow(t, "favorite"))}</ul>
              </div>
            ),
          },
        ]
      : []),
    {
      id: "upload",
      label: "Upload",
      content: (
        <div className="music-upload">
          <button type="button" className="btn ghost" onClick={() => void pickFile()}>
            Choose an audio file
          </button>
          <span className="muted small">MP3, M4A, AAC, WAV or OGG · up to 20MB</span>
          {chosen?.kind === "upload" && <span className="small">{chosen.file.name}</span>}
        </div>
      ),
    },
  ];

  return (
    <div className="music-dialog">
      <p className="muted">{chosen ? `Preview the track and set where it starts and stops in the ${target}.` : intro}</p>
      <Tabs label="Find music" tabs={tabs} value={tab} onChange={setTab} />
      <audio ref={previews.audio} data-testid="music-preview-audio" onEnded={previews.onEnded} hidden />
      {chosen && (
        <>
          <p className="music-chosen">
            <strong>{chosen.kind === "upload" ? chosen.file.name : trackLabel(chosen.track)}</strong>
          </p>
          <TrackRangePicker url={chosenUrl} range={range} onRange={setRange} duration={duration} onDuration={learnDuration} />
        </>
      )}
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={() => onOpenChange(false)}>
          Cancel
        </button>
        <button type="button" className="btn primary" disabled={!chosen || duration === null || range.end <= range.start || saving} onClick={() => void save()}>
          {saving ? "Saving…" : "Add music"}
        </button>
      </div>
    </div>
  );
}
