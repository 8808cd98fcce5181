// One album's photo picker: analysis progress, the service's selection, capacity, and generation.
import { useRef, useState } from "react";
import { ErrorState, LoadingState } from "../../components/states";
import { useToast } from "../../lib/toast";
import type { PickerPhoto } from "../../service/endpoints/albums";
import { startAlbumGeneration, startBlankAlbum } from "../generation/albumStart";
import type { AlbumSetup } from "../session/types";
import { PageBudgetFields } from "../setup/PageBudgetFields";
import { defaultSetup } from "../setup/setupRules";
import { imageUrl } from "../../service/images";
import { hiddenSummary, selectionRefusal } from "./capacity";
import { cancelAlbumGeneration, type GenerationProgress } from "./generateAlbum";
import { ANALYSING_TEXT, PHASE_TEXT } from "./phases";
import { usePickerData } from "./pickerData";

export interface PickerProps {
  bookingId: string;
  albumId: string;
  clientName?: string;
  bookingTitle?: string;
  setup?: AlbumSetup;
  /** The album went to the editor window; the wizard is done. */
  onDone?: () => void;
}

function PhotoTile({ photo, selected, onToggle }: { photo: PickerPhoto; selected: boolean; onToggle: () => void }) {
  const src = imageUrl(photo.proof_storage_key ?? photo.storage_key);
  return (
    <li className={`picker-photo${selected ? " selected" : ""}`}>
      <label title={photo.file_name}>
        <input type="checkbox" checked={selected} onChange={onToggle} aria-label={photo.file_name} />
        {src && <img src={src} alt="" loading="lazy" />}
        {photo.hero && <span className="badge">Hero</span>}
      </label>
    </li>
  );
}

export function AlbumPicker({ bookingId, albumId, clientName, bookingTitle, setup: initial = defaultSetup(), onDone }: PickerProps) {
  const toast = useToast();
  const [setup, setSetup] = useState<AlbumSetup>(initial);
  const { photos, analysis, auto, refreshSelection, analysing } = usePickerData(bookingId, albumId, setup.maxPages, setup.photoCount);
  // The user's own picks win over the service's once they touch the selection.
  const [manual, setManual] = useState<Set<string> | null>(null);
  const [progress, setProgress] = useState<GenerationProgress | null>(null);
  const abort = useRef<AbortController | null>(null);

  if (photos.loading) return <LoadingState label="Loading photos…" />;
  if (photos.error && !photos.data) return <ErrorState error="Failed to load photos" onRetry={photos.reload} />;

  const all = photos.data ?? [];
  const visible = all.filter((p) => p.album_worthy !== false);
  const selection = manual ?? new Set((auto.data?.photo_ids ?? []).filter((id) => visible.some((p) => p.photo_id === id)));
  const toggle = (id: string) => {
    const next = new Set(selection);
    if (!next.delete(id)) next.add(id);
    setManual(next);
  };
  const summary = hiddenSummary(all);
  const start = { bookingId, albumId, clientName, bookingTitle, setup, selectedPhotoIds: [...selection], pickerPhotos: all, selectionFromHistory: false };

  const generate = async () => {
    const refusal = selectionRefusal({ selected: selection.size, pages: setup.maxPages, photoCount: setup.photoCount });
    if (refusal) return toast(refusal, "error");
    const controller = new AbortController();
    abort.current = controller;
    setProgress({ phase: "analyze", message: "Starting album design…" });
    try {
      const outcome = await startAlbumGeneration(start, {
        signal: controller.signal,
        onProgress: setProgress,
        onWarnings: (w) => toast(w.join(" "), "info"),
        notify: toast,
      });
      if (outcome !== "stopped") onDone?.();
    } finally {
      abort.current = null;
      setProgress(null);
    }
  };
  const startBlank = async () => {
    if (await startBlankAlbum(start, toast)) onDone?.();
  };
  const cancel = () => {
    abort.current?.abort();
    void cancelAlbumGeneration();
  };

  return (
    <div className="album-picker" data-testid="album-picker">
      <div className="toolbar">
        <PageBudgetFields value={setup} onChange={(budget) => setSetup({ ...setup, ...budget })} />
        <button type="button" className="link" onClick={refreshSelection}>
          Refresh suggestions
        </button>
      </div>
      <p className="muted" data-testid="analysis-progress">
        {analysis.data
          ? analysis.data.complete
            ? `Photos analyzed (${analysis.data.ready}/${analysis.data.total})`
            : `Analyzing photos (${analysis.data.ready}/${analysis.data.total})…`
          : "Checking analysis…"}
        {analysis.data && !analysis.data.complete && <progress max={analysis.data.total || 1} value={analysis.data.ready} />}
      </p>
      <p data-testid="selection-summary">
        {selection.size} of {visible.length} selected{summary && ` · ${summary}`}
      </p>
      {auto.error && <p className="error">Failed to load photo recommendations</p>}
      {(auto.data?.warnings ?? []).map((w) => (
        <p key={w} className="warning">
          {w}
        </p>
      ))}
      <ul className="picker-grid">
        {visible.map((p) => (
          <PhotoTile key={p.photo_id} photo={p} selected={selection.has(p.photo_id)} onToggle={() => toggle(p.photo_id)} />
        ))}
      </ul>
      <div className="footer">
        {progress ? (
          <div className="generation-progress" role="status">
            <strong>{PHASE_TEXT[progress.phase]}</strong>
            <span>{progress.message}</span>
            <button type="button" className="btn" onClick={cancel}>
              Cancel
            </button>
          </div>
        ) : (
          <>
            {analysing && <span className="muted">{ANALYSING_TEXT}</span>}
            <button type="button" className="link" disabled={selection.size === 0} onClick={() => void startBlank()}>
              Or start from scratch — lay it out yourself
            </button>
            <button type="button" className="btn primary" disabled={analysing || selection.size === 0} onClick={() => void generate()}>
              Generate album
            </button>
          </>
        )}
      </div>
    </div>
  );
}
