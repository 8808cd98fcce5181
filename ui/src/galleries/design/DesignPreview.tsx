// The client gallery as the design makes it look: the cover and the grid.
import type { CSSProperties, ReactNode } from "react";
import type { Gallery, GalleryFile } from "../../service/endpoints/galleries";
import { SIZES, fileImageUrl } from "../../service/galleryImages";
import { columnsOf, coverTitleSize, fontFamily, gapOf, radiusOf, themeColours, withAlpha } from "./designOptions";

function coverFile(g: Gallery, files: readonly GalleryFile[]): GalleryFile | undefined {
  const c = g.album_cover;
  const key = c?.storage_key || g.cover_storage_key;
  return files.find((f) => (c?.stream_uid && f.stream_uid === c.stream_uid) || (key && f.storage_key === key)) ?? files[0];
}

export function previewStyle(g: Gallery): CSSProperties {
  const colours = themeColours(g);
  const [wide, large, medium] = columnsOf(g.thumbnail_size);
  return {
    "--preview-bg": colours.background,
    "--preview-text": colours.text,
    "--preview-accent": colours.accent,
    "--preview-head": withAlpha(colours.background, 0.94),
    "--preview-muted": withAlpha(colours.text, 0.55),
    "--preview-font": fontFamily(g.font),
    "--preview-gap": `${gapOf(g.spacing)}px`,
    "--preview-radius": `${radiusOf(g.roundness)}px`,
    "--preview-cols-wide": wide,
    "--preview-cols-large": large,
    "--preview-cols-medium": medium,
  } as CSSProperties;
}

export function DesignPreview({
  gallery,
  files,
  coverDate,
  showCover,
  onCoverMenu,
  children,
}: {
  gallery: Gallery;
  files: readonly GalleryFile[];
  coverDate: string | null;
  showCover: boolean;
  onCoverMenu?: (file: GalleryFile) => void;
  children: ReactNode;
}) {
  const title = gallery.event_title || gallery.booking_name || "Gallery";
  const cover = coverFile(gallery, files);
  const src = cover ? fileImageUrl(cover, SIZES.large) : null;
  return (
    <div className="design-preview" style={previewStyle(gallery)} data-template={gallery.cover_template ?? "classic"}>
      <div className="preview-head">{gallery.booking_name ?? title}</div>
      {showCover && (
        <div
          className={`preview-cover template-${gallery.cover_template ?? "classic"}`}
          onContextMenu={cover && onCoverMenu ? (e) => (e.preventDefault(), onCoverMenu(cover)) : undefined}
        >
          {src && <img src={src} alt="" className="preview-cover-image" />}
          <div className="preview-cover-text">
            {coverDate && <span className="preview-cover-date">{coverDate}</span>}
            <h2 style={{ fontSize: coverTitleSize(title) }}>{title}</h2>
          </div>
        </div>
      )}
      {children}
    </div>
  );
}
