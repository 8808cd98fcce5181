// Uploads into the open gallery: the drop zone, the file dialog (also on Ctrl+U), and the
// dialogs between the pick and the start.
import { useEffect } from "react";
import type { Gallery } from "../../service/endpoints/galleries";
import { isTypingTarget } from "../../shell/main/shortcuts";
import { useUploadManager } from "../useUploadManager";
import type { UploadManager } from "../UploadManager";
import { ConfirmUpload } from "./ConfirmUpload";
import { DeliveryReview } from "./DeliveryReview";
import { DropZone } from "./DropZone";
import { onPickRequest } from "./pickRequest";
import { useGalleryUploadFlow } from "./useGalleryUploadFlow";
import { UploadTypeDialog } from "./UploadTypeDialog";
import type { UploadAccess } from "./uploadTypes";
import "./uploads.css";

export interface GalleryUploadsProps {
  gallery: Gallery;
  access: UploadAccess;
  studioName: string;
  formatMoney: (amount: number) => string;
  /** The drop zone fills the screen of an empty gallery. */
  empty: boolean;
  manager?: UploadManager;
}

export function GalleryUploads({ gallery, access, studioName, formatMoney, empty, manager }: GalleryUploadsProps) {
  const upload = useUploadManager(manager);
  const flow = useGalleryUploadFlow({ gallery, access, studioName, upload });
  const { browse } = flow;

  useEffect(() => onPickRequest(gallery._id, () => void browse()), [gallery._id, browse]);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.shiftKey || e.altKey || e.key.toLowerCase() !== "u") return;
      if (e.defaultPrevented || isTypingTarget(e.target)) return;
      e.preventDefault();
      void browse();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [browse]);

  const step = flow.step;
  return (
    <>
      <DropZone large={empty} onDrop={(paths) => void flow.fromPaths(paths)} onBrowse={() => void browse()} />
      {step.kind === "type" && (
        <UploadTypeDialog
          choice={step.choice}
          galleryId={gallery._id}
          bookingId={gallery.booking_id ?? ""}
          formatMoney={formatMoney}
          intendedForAlbum={access.own ? gallery.intended_for_album === true : undefined}
          onCancel={flow.cancel}
          onContinue={(type, invoice) => flow.typeChosen(step.files, type, invoice)}
        />
      )}
      {step.kind === "review" && (
        <DeliveryReview
          groups={step.groups}
          clientName={gallery.client_name}
          onDiscard={flow.cancel}
          onUpload={(photos) => flow.reviewed(step.chosen, photos, step.videos)}
        />
      )}
      {step.kind === "confirm" && <ConfirmUpload files={step.chosen.files} onCancel={flow.cancel} onUpload={() => flow.confirmed(step.chosen)} />}
    </>
  );
}
