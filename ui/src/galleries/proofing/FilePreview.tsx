// The large view of one gallery file, with what the client already did with it.
import { Dialog } from "../../components/Dialog";
import type { Gallery, GalleryFile } from "../../service/endpoints/galleries";
import { baseName, likedNames } from "../../service/galleryPicks";
import { SIZES, fileImageUrl, finalPreviewUrl, isVideo, videoPlaybackUrl } from "../../service/galleryImages";
import { alreadyText, downloadsByFile, notesByFile } from "./activity";

/** A file to show large, by name; `final` says which list it is in when known. */
export interface PreviewRequest {
  name: string;
  final?: boolean;
}

/**
 * The gallery's file with this name, from the list asked for; else proofs first, or finals
 * first in a delivered gallery (what its client downloads). Null until the detail holds it.
 */
export function findFile(g: Gallery, { name, final }: PreviewRequest): { file: GalleryFile; final: boolean } | null {
  const key = baseName(name);
  const lists: [GalleryFile[] | undefined, boolean][] = [
    [g.files, false],
    [g.edited_files, true],
  ];
  if (final ?? g.selection_status === "delivered") lists.reverse();
  for (const [list, isFinal] of lists) {
    if (final !== undefined && isFinal !== final) continue;
    const file = list?.find((f) => baseName(f.file_name) === key);
    if (file) return { file, final: isFinal };
  }
  return null;
}

export function FilePreview({ gallery, request, onClose }: { gallery: Gallery; request: PreviewRequest | null; onClose: () => void }) {
  const target = request ? findFile(gallery, request) : null;
  if (!target) return null;
  const { file, final } = target;
  const key = baseName(file.file_name);
  const downloads = downloadsByFile(gallery).get(key)?.count ?? 0;
  const liked = likedNames(gallery).some((n) => baseName(n) === key);
  const already = alreadyText(downloads, liked);
  const notes = notesByFile(gallery).get(key)?.notes ?? [];
  const video = isVideo(file) ? videoPlaybackUrl(file) : null;
  const image = final ? finalPreviewUrl(file) : fileImageUrl(file, SIZES.large);
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={file.file_name} variant="wide">
      <div className="file-preview" data-file={file.file_name}>
        {video ? (
          <video src={video} controls autoPlay poster={image ?? undefined} />
        ) : image ? (
          <img src={image} alt={file.file_name} />
        ) : (
          <div className="file-preview-blank">This video is still processing</div>
        )}
      </div>
      {already && (
        <p className="file-preview-already" data-testid="preview-already">
          {already}
        </p>
      )}
      {notes.length > 0 && (
        <ul className="note-list">
          {notes.map((n, i) => (
            <li key={i}>
              <span className="muted small">{n.email}</span>
              <p>{n.note}</p>
            </li>
          ))}
        </ul>
      )}
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={onClose}>
          Close
        </button>
      </div>
    </Dialog>
  );
}
