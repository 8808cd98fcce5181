// "Gallery Designer": the controls of the client gallery's design beside a live preview.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { cacheKeys, dataCache } from "../../service/cache";
import { runMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { getBooking } from "../../service/endpoints/bookings";
import { reorderGalleryFiles, type Gallery, type GalleryFile } from "../../service/endpoints/galleries";
import { useToast } from "../../lib/toast";
import { COVER_TEMPLATES, FONTS, ROUNDNESS, SPACINGS, THEMES, THUMBNAIL_SIZES, activeThemeId, themeColours } from "./designOptions";
import { DesignPreview } from "./DesignPreview";
import { PreviewGrid } from "./PreviewGrid";
import { sameOrder } from "./rearrange";
import { coverDateLabel, coverDateToSend, useDesign } from "./useDesign";
import { isCover, openCoverEditor } from "./coverEditor";
import { GalleryMusic } from "../music/GalleryMusic";
import "./designer.css";

const ORDER_FAILURE = "Couldn't save the new order — reverted";

function Choices<V extends string>({
  label,
  options,
  value,
  onChoose,
}: {
  label: string;
  options: readonly { value: V; label: string }[];
  value: string | undefined | null;
  onChoose: (v: V) => void;
}) {
  return (
    <fieldset className="design-choices">
      <legend>{label}</legend>
      {options.map((o) => (
        <button key={o.value} type="button" aria-pressed={o.value === value} className={o.value === value ? "on" : ""} onClick={() => onChoose(o.value)}>
          {o.label}
        </button>
      ))}
    </fieldset>
  );
}

function reordered(files: readonly GalleryFile[], names: readonly string[]): GalleryFile[] {
  const byName = new Map(files.map((f) => [f.file_name, f]));
  return names.map((n) => byName.get(n)).filter((f): f is GalleryFile => f !== undefined);
}

export function GalleryDesigner({ gallery, studioName, onClose }: { gallery: Gallery; studioName: string; onClose: () => void }) {
  const toast = useToast();
  const design = useDesign(gallery);
  const booking = useServiceData(gallery.booking_id ? cacheKeys.bookingDetail(gallery.booking_id) : null, () => getBooking(gallery.booking_id ?? ""));
  const bookingDate = booking.data?.eventDate?.slice(0, 10) || null;
  const usesProofs = (gallery.files?.length ?? 0) > 0;
  const files = useMemo(() => (usesProofs ? gallery.files : gallery.edited_files) ?? [], [usesProofs, gallery.files, gallery.edited_files]);
  const byName = useMemo(() => new Map(files.map((f) => [f.file_name, f])), [files]);
  const [dragOrder, setDragOrder] = useState<string[] | null>(null);
  const order = useMemo(() => dragOrder ?? files.map((f) => f.file_name), [dragOrder, files]);
  const [rearranging, setRearranging] = useState(false);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [fullscreen, setFullscreen] = useState(false);
  const [collapsed, setCollapsed] = useState(false);
  const [dateText, setDateText] = useState(gallery.cover_date ?? "");
  const latestOrder = useRef(0);
  const key = cacheKeys.galleryDetail(gallery._id);

  const drop = useCallback(
    async (from: string[]) => {
      const to = dragOrder ?? from;
      setDragOrder(null);
      if (sameOrder(from, to)) return;
      setSelected(new Set());
      const current = dataCache.peek<Gallery>(key) ?? gallery;
      const field = usesProofs ? "files" : "edited_files";
      const before = current[field] ?? [];
      dataCache.set(key, { ...current, [field]: reordered(before, to) });
      const seq = ++latestOrder.current;
      await runMutation({ send: () => reorderGalleryFiles(gallery._id, to), failure: ORDER_FAILURE }, () => {
        if (seq !== latestOrder.current) return;
        dataCache.set(key, { ...(dataCache.peek<Gallery>(key) ?? current), [field]: reordered(before, from) });
        toast(ORDER_FAILURE, "error");
      });
    },
    [dragOrder, key, gallery, usesProofs, toast],
  );

  const openCover = useCallback(
    (f: GalleryFile) => void openCoverEditor(gallery, f, studioName).catch(() => toast("Failed To Open Cover Editor", "error")),
    [gallery, studioName, toast],
  );

  // Escape: an open menu handles it first (and marks it handled); then it clears the selection,
  // else leaves fullscreen, else closes the designer. Handled here, it no longer closes the gallery.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented) return;
      e.preventDefault();
      if (selected.size > 0) setSelected(new Set());
      else if (fullscreen) setFullscreen(false);
      else onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [selected, fullscreen, onClose]);

  const theme = gallery.color_theme === "custom" ? "custom" : activeThemeId(gallery.color_theme);
  const colours = themeColours(gallery);
  const hint =
    files.length < 2
      ? "Right-click to set cover"
      : selected.size > 0
        ? `${selected.size} selected · Drag to swap together`
        : rearranging
          ? "Click to select several · Drag to swap"
          : "Click to select several · Drag to swap · Right-click to set cover";
  const shownDate = gallery.cover_date || bookingDate;

  return (
    <div className={`designer${fullscreen ? " fullscreen" : ""}`} role="dialog" aria-label="Gallery Designer">
      <header className="designer-head">
        <h2>Gallery Designer</h2>
        <button type="button" className="btn ghost small" onClick={() => setCollapsed((c) => !c)}>
          {collapsed ? "Expand design controls" : "Collapse design controls"}
        </button>
        <button type="button" className="btn ghost small" onClick={() => setFullscreen((f) => !f)}>
          {fullscreen ? "Exit fullscreen" : "Fullscreen"}
        </button>
        <button type="button" className="btn ghost small" onClick={onClose} aria-label="Close designer">
          ×
        </button>
      </header>
      <div className="designer-body">
        {!collapsed && (
          <div className="designer-controls">
            <Choices
              label="Gallery theme"
              options={[...THEMES.map((t) => ({ value: t.id, label: t.label })), { value: "custom", label: "Custom" }]}
              value={theme}
              onChoose={(id) => void (id === "custom" ? design.chooseCustom() : design.chooseTheme(id))}
            />
            {theme === "custom" && (
              <div className="custom-colours">
                {(["background", "text", "accent"] as const).map((part) => (
                  <label key={part}>
                    <span>{part === "background" ? "Background" : part === "text" ? "Text" : "Accent"}</span>
                    <input type="color" value={colours[part]} onChange={(e) => design.editColour(part, e.target.value)} />
                  </label>
                ))}
              </div>
            )}
            <Choices label="Font" options={FONTS} value={gallery.font ?? "classic"} onChoose={(font) => void design.change({ font })} />
            <Choices
              label="Cover"
              options={COVER_TEMPLATES}
              value={gallery.cover_template ?? "classic"}
              onChoose={(cover_template) => void design.change({ cover_template })}
            />
            <label className="field">
              <span>Cover date</span>
              <input
                type="date"
                value={dateText}
                onChange={(e) => setDateText(e.target.value)}
                onBlur={() => {
                  const next = coverDateToSend(dateText, bookingDate);
                  if (next !== (gallery.cover_date || null)) void design.change({ cover_date: next });
                }}
              />
              <span className="muted small">Shown above the title on the cover · {coverDateLabel(gallery.cover_date, bookingDate)}</span>
            </label>
            <Choices label="Spacing" options={SPACINGS} value={gallery.spacing ?? "standard"} onChoose={(spacing) => void design.change({ spacing })} />
            <Choices label="Roundness" options={ROUNDNESS} value={gallery.roundness ?? "rounded"} onChoose={(roundness) => void design.change({ roundness })} />
            <Choices
              label="Thumbnail size"
              options={THUMBNAIL_SIZES}
              value={gallery.thumbnail_size ?? "regular"}
              onChoose={(thumbnail_size) => void design.change({ thumbnail_size })}
            />
            <GalleryMusic gallery={gallery} />
          </div>
        )}
        <div className="designer-preview">
          <div className="preview-bar">
            <strong>{rearranging ? "Rearrange" : "Preview"}</strong>
            <span className="muted small" data-testid="designer-hint">
              {hint}
            </span>
            {files.length > 1 && (
              <button
                type="button"
                className="btn ghost small"
                onClick={() => {
                  if (rearranging) setSelected(new Set());
                  setRearranging((r) => !r);
                }}
              >
                {rearranging ? "Done rearranging" : "Rearrange grid"}
              </button>
            )}
          </div>
          <DesignPreview gallery={gallery} files={files} coverDate={shownDate} showCover={!rearranging} onCoverMenu={openCover}>
            <PreviewGrid
              files={byName}
              order={order}
              movable={files.length > 1}
              rearranging={rearranging}
              selected={selected}
              onSelect={setSelected}
              onOrder={setDragOrder}
              onDrop={(from) => void drop(from)}
              coverOf={(f) => isCover(gallery, f)}
              onCover={openCover}
            />
          </DesignPreview>
        </div>
      </div>
    </div>
  );
}
