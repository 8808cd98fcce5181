// One cover or spread drawn from its record frames: each photo shows the part its crop keeps.
import type { CSSProperties } from "react";
import { imageUrl } from "../../service/images";
import type { AlbumPhoto } from "./albumPhotos";
import type { ShownSpread } from "./albumSpreads";
import type { RecordFrame } from "./recordFrames";

const pct = (v: number) => `${v * 100}%`;

/** The photo scaled and shifted so that the crop rectangle fills the frame. */
function cropStyle(crop: RecordFrame["crop"]): CSSProperties | undefined {
  if (!crop) return undefined;
  return { position: "absolute", width: pct(1 / crop.w), height: pct(1 / crop.h), left: pct(-crop.x / crop.w), top: pct(-crop.y / crop.h), objectFit: "fill" };
}

function Frame({ frame, photo }: { frame: RecordFrame; photo: AlbumPhoto | undefined }) {
  const src = photo ? imageUrl(photo.proof_storage_key ?? photo.storage_key) : null;
  return (
    <div
      className="album-frame"
      style={{ left: pct(frame.rect.x), top: pct(frame.rect.y), width: pct(frame.rect.w), height: pct(frame.rect.h) }}
      data-photo-id={frame.photoId}
    >
      {src && <img src={src} alt={photo?.file_name ?? ""} style={cropStyle(frame.crop)} draggable={false} />}
    </div>
  );
}

export function SpreadPicture({ spread, photos, pageAspect }: { spread: ShownSpread; photos: ReadonlyMap<string, AlbumPhoto>; pageAspect: number }) {
  const cover = spread.kind !== "spread";
  return (
    <div
      className={`album-page ${cover ? "cover" : "spread"}`}
      style={{ aspectRatio: String((cover ? 1 : 2) * pageAspect), background: spread.background }}
      data-spread-id={spread.id}
    >
      {spread.frames.map((f) => (
        <Frame key={`${f.side}-${f.slot}`} frame={f} photo={f.photoId ? photos.get(f.photoId) : undefined} />
      ))}
    </div>
  );
}
