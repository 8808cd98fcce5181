// The large view of one gallery file, with what the client already did with it.
import { Dialog } from "../../components/Dialog";
import type { Gallery, GalleryFile } from "../../service/endpoints/galleries";
import { baseName, likedNames } from "../gallery/picks";
import { SIZES, fileImageUrl, finalPreviewUrl, isVideo, videoPlaybackUrl } from "../imageUrls";
import { alreadyText, downloadsByFile, notesByFile } from "./activity";

export interface PreviewTarget {
  file: GalleryFile;
  final: boolean;
}

/** The file of the gallery with this name (proofs first), for a preview opened by name. */
export function findFile(g: Gallery, name: string): PreviewTarget | null {
  const key = baseName(name);
  const proof = (g.files ?? []).find((f) => baseName(f.file_name) === key);
  if (proof) return { file: proof, final: false };
  const final = (g.edited_files ?? []).find((f) => baseName(f.file_name) === key);
  return final ? { file: final, final: true } : null;
}

export function FilePreview({ gallery, target, onClose }: { gallery: Gallery; target: PreviewTarget | null; onClose: () => void }) {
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
      {already && <p className="file-preview-already" data-testid="preview-already">{already}</p>}
      {notes.length > 0 && (
        <ul className="note-list">
          {notes.map((n, i) => (
            <li key={i}><span className="muted small">{n.email}</span><p>{n.note}</p></li>
          ))}
        </ul>
      )}
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={onClose}>Close</button>
      </div>
    </Dialog>
  );
}
