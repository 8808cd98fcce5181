// A finished upload without failures: where it went, what went, and the way to the client.
import { clipboard } from "../../host";
import { publishBooking } from "../../service/endpoints/galleries";
import { resizedUrl, SIZES } from "../../service/galleryImages";
import { fileKind } from "../../lib/fileKinds";
import { onWindows, shareMessage } from "../../service/gallerySharing";
import { useToast } from "../../lib/toast";
import type { UploadManagerApi } from "../useUploadManager";
import { capitalised, photoCount, sendLabel, videoCount } from "./summaryText";
import { sizeText, UPLOAD_TYPES } from "./uploadTypes";

const THUMBNAILS = 8;

export function UploadSummary({ upload, onDone, onUploadMore }: { upload: UploadManagerApi; onDone: () => void; onUploadMore?: () => void }) {
  const toast = useToast();
  const ctx = upload.activeUploadContext;
  const type = ctx?.uploadType ?? "selection";
  const done = upload.files.filter((e) => e.status === "completed" && !e.isProof);
  const photos = done.filter((e) => fileKind(e.name) !== "video");
  const bytes = done.reduce((n, e) => n + e.size, 0);
  const link = upload.galleryUrl;
  const bookingId = upload.uploadTarget?.bookingId ?? ctx?.bookingId;

  const send = async () => {
    if (!link) return;
    try {
      const purpose = type === "edited" ? "download" : "review";
      await clipboard.writeText(shareMessage({ clientName: ctx?.clientName, purpose, link, windows: onWindows() }));
      toast("Gallery link copied", "success");
    } catch {
      toast("Could not copy gallery link", "error");
    }
  };
  const publish = async () => {
    if (!bookingId) return;
    try {
      await publishBooking(bookingId);
      toast("Gallery published", "success");
    } catch {
      toast("Could not publish gallery", "error");
    }
  };

  return (
    <section className="upload-panel upload-summary" aria-label="Upload complete">
      <header className="upload-panel-head">
        <div>
          <strong>Upload complete</strong>
          {ctx?.eventName && <h2>{capitalised(ctx.eventName)}</h2>}
        </div>
        <button type="button" className="btn ghost small" aria-label="Close" onClick={onDone}>
          ×
        </button>
      </header>
      <div className="upload-thumbs">
        {photos.slice(0, THUMBNAILS).map((e) => {
          const src = resizedUrl(e.storageKey, SIZES.small);
          return src ? <img key={e.id} src={src} alt={e.name} loading="lazy" /> : null;
        })}
      </div>
      <p className="muted small">
        {[ctx?.bookingName, UPLOAD_TYPES[type].label, photoCount(photos.length), videoCount(done.length - photos.length), sizeText(bytes)]
          .filter(Boolean)
          .join(" · ")}
      </p>
      <p>Ready for {ctx?.clientName?.trim() || "your client"}</p>
      <div className="dialog-actions">
        {onUploadMore && (
          <button type="button" className="btn ghost" onClick={onUploadMore}>
            Upload more to this gallery
          </button>
        )}
        {link && (
          <button type="button" className="btn primary" onClick={() => void send()}>
            {sendLabel(type, ctx?.clientName)}
          </button>
        )}
        {type === "edited" && bookingId && (
          <button type="button" className="btn primary" onClick={() => void publish()}>
            Publish gallery
          </button>
        )}
      </div>
    </section>
  );
}
