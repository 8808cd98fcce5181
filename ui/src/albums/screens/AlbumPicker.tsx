// One album's photo picker: analysis progress, the service's selection, capacity, and generation.
import { useRef, useState } from "react";
import { ErrorState, LoadingState } from "../../components/states";
import { useToast } from "../../shell/Toast";
import type { AlbumSize, GeneratedAlbum, PickerPhoto } from "../../service/endpoints/albums";
import { imageUrl } from "../../service/images";
import { hiddenSummary, pagesForPhotos, photosForPages, selectionRefusal } from "./capacity";
import { AlbumGenerateCancelledError, cancelAlbumGeneration, generateAlbum, type GenerationProgress } from "./generateAlbum";
import { ANALYSING_TEXT, PHASE_TEXT } from "./phases";
import { usePickerData } from "./pickerData";
import { SpreadsView } from "./SpreadsView";

const DEFAULT_PAGES = 20;
const DEFAULT_SIZE: AlbumSize = { preset: "12x12", width_in: 12, height_in: 12, orientation: "square" };

export interface PickerProps {
  bookingId: string;
  albumId: string;
  size?: AlbumSize;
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

export function AlbumPicker({ bookingId, albumId, size = DEFAULT_SIZE }: PickerProps) {
  const toast = useToast();
  const [pagesText, setPagesText] = useState(String(DEFAULT_PAGES));
  const typed = Math.round(Number(pagesText));
  const pages = typed >= 2 ? Math.min(typed, 200) : DEFAULT_PAGES;
  const [photoCount, setPhotoCount] = useState<number | undefined>(undefined);
  const { photos, analysis, auto, refreshSelection, analysing } = usePickerData(bookingId, albumId, pages, photoCount);
  // The user's own picks win over the service's once they touch the selection.
  const [manual, setManual] = useState<Set<string> | null>(null);
  const [progress, setProgress] = useState<GenerationProgress | null>(null);
  const [result, setResult] = useState<GeneratedAlbum | null>(null);
  const abort = useRef<AbortController | null>(null);

  if (result) return <SpreadsView result={result} size={size} />;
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
  const needsPages = photoCount !== undefined && photoCount > photosForPages(pages) ? pagesForPhotos(photoCount) : null;

  const generate = async () => {
    const refusal = selectionRefusal({ selected: selection.size, pages, photoCount });
    if (refusal) return toast(refusal, "error");
    const controller = new AbortController();
    abort.current = controller;
    setProgress({ phase: "analyze", message: "Starting album design…" });
    try {
      const made = await generateAlbum(
        bookingId,
        albumId,
        {
          selected_photo_ids: [...selection],
          max_pages: pages,
          album_size: size,
          options: { prefer_spreads: true, include_cover: true, style: "classic" },
          ...(photoCount !== undefined ? { photo_count: photoCount } : {}),
          wait_for_analysis: false,
        },
        { fileType: "edited", signal: controller.signal, onProgress: setProgress, onWarnings: (w) => toast(w.join(" "), "info") },
      );
      setResult(made);
    } catch (e) {
      if (!(e instanceof AlbumGenerateCancelledError)) toast(e instanceof Error && e.message ? e.message : "Generation failed", "error");
    } finally {
      abort.current = null;
      setProgress(null);
    }
  };
  const cancel = () => {
    abort.current?.abort();
    void cancelAlbumGeneration();
  };

  return (
    <div className="album-picker" data-testid="album-picker">
      <div className="toolbar">
        <label>
          Pages <input type="number" min={2} max={200} value={pagesText} onChange={(e) => setPagesText(e.target.value)} />
        </label>
        <label>
          Photos{" "}
          <input
            type="number"
            min={1}
            placeholder="Any"
            value={photoCount ?? ""}
            onChange={(e) => setPhotoCount(e.target.value ? Math.max(1, Number(e.target.value)) : undefined)}
          />
        </label>
        {needsPages !== null && <span className="warning">{photoCount} photos need {needsPages} pages</span>}
        <button type="button" className="link" onClick={refreshSelection}>Refresh suggestions</button>
      </div>
      <p className="muted" data-testid="analysis-progress">
        {analysis.data
          ? analysis.data.complete
            ? `Photos analyzed (${analysis.data.ready}/${analysis.data.total})`
            : `Analyzing photos (${analysis.data.ready}/${analysis.data.total})…`
          : "Checking analysis…"}
        {analysis.data && !analysis.data.complete && (
          <progress max={analysis.data.total || 1} value={analysis.data.ready} />
        )}
      </p>
      <p data-testid="selection-summary">
        {selection.size} of {visible.length} selected{summary && ` · ${summary}`}
      </p>
      {auto.error && <p className="error">Failed to load photo recommendations</p>}
      {(auto.data?.warnings ?? []).map((w) => (
        <p key={w} className="warning">{w}</p>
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
            <button type="button" className="btn" onClick={cancel}>Cancel</button>
          </div>
        ) : (
          <>
            {analysing && <span className="muted">{ANALYSING_TEXT}</span>}
            <button type="button" className="btn primary" disabled={analysing || selection.size === 0} onClick={() => void generate()}>
              Generate album
            </button>
          </>
        )}
      </div>
    </div>
  );
}
