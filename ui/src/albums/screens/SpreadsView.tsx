// A generated album drawn read-only from its record: the cover, then each spread's frames
// placed by the page templates.
import { coverTemplate, PANORAMA, slotsOf, type Side } from "../layout/catalogue";
import { pageAspect, slotToSpread } from "../layout/spreadRects";
import { coverSlotRect } from "../layout/templateRects";
import type { Rect } from "../layout/rect";
import type { AlbumSize, GeneratedAlbum, GeneratedPhoto } from "../../service/endpoints/albums";
import { imageUrl } from "../../service/images";

const DEFAULT_SIZE = { width_in: 12, height_in: 12 };

function Frame({ rect, photo }: { rect: Rect; photo: GeneratedPhoto | undefined }) {
  const src = photo ? imageUrl(photo.proof_storage_key ?? photo.storage_key) : null;
  const style = { left: `${rect.x * 100}%`, top: `${rect.y * 100}%`, width: `${rect.w * 100}%`, height: `${rect.h * 100}%` };
  return (
    <div className="album-frame" style={style} data-photo-id={photo?.id}>
      {src && <img src={src} alt={photo?.file_name ?? ""} />}
    </div>
  );
}

export function SpreadsView({ result, size }: { result: GeneratedAlbum; size?: AlbumSize }) {
  const { album, photos } = result;
  const byId = new Map(photos.map((p) => [p.id, p]));
  const page = pageAspect(album.album_size ?? size ?? DEFAULT_SIZE);
  const coverLayout = album.cover?.layout ?? "cover_full_bleed";
  const coverSlot = slotsOf(coverTemplate(coverLayout)?.layout ?? { slot: "main" })[0] ?? "main";
  const coverPhoto = album.cover?.photo_id ?? album.cover_photo_id;
  return (
    <div className="album-spreads" data-testid="album-spreads">
      <figure>
        <div className="album-page cover" style={{ aspectRatio: String(page) }}>
          <Frame rect={coverSlotRect(coverLayout, coverSlot)} photo={coverPhoto ? byId.get(coverPhoto) : undefined} />
        </div>
        <figcaption>Cover</figcaption>
      </figure>
      {(album.spreads ?? []).map((spread, i) => {
        const [l, r] = spread.page_numbers ?? [2 * (i + 1), 2 * (i + 1) + 1];
        return (
          <figure key={spread.key} data-testid="album-spread">
            <div className="album-page spread" style={{ aspectRatio: String(2 * page), background: spread.background_color }}>
              {/* A panorama is recorded on both pages but is one frame. */}
              {((spread.left.layout === PANORAMA ? ["left"] : ["left", "right"]) as Side[]).flatMap((side) =>
                spread[side].slots.map((s) => (
                  <Frame key={`${side}-${s.slot}`} rect={slotToSpread(spread[side].layout, s.slot, side)} photo={s.photo_id ? byId.get(s.photo_id) : undefined} />
                )),
              )}
            </div>
            <figcaption>Pages {l}–{r}</figcaption>
          </figure>
        );
      })}
    </div>
  );
}
