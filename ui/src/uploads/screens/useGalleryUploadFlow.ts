// From files picked for an open gallery to a started upload: the files listed, the type chosen
// and allowed, finals reviewed against the client's picks, and the confirmation.
import { useCallback, useState } from "react";
import { fileKind } from "../../lib/fileKinds";
import { getGallery, type Gallery } from "../../service/endpoints/galleries";
import { useToast } from "../../lib/toast";
import { collectUploadPaths, openFilesDialog } from "../../host/uploadCommands";
import type { PickedFile, UploadType } from "../types";
import type { UploadManagerApi } from "../useUploadManager";
import { confirmationSkipped } from "./ConfirmUpload";
import { deliveryReview, type ReviewGroups } from "./deliveryReview";
import { clientHasPicked } from "../../service/galleryPicks";
import { typeChoice, uploadRefusal, type TypeChoice, type UploadAccess } from "./uploadTypes";
import { watermarkChoice } from "./useWatermarkChoice";

interface Chosen {
  files: PickedFile[];
  type: UploadType;
  extraInvoiceId?: string;
}

export type FlowStep =
  | { kind: "none" }
  | { kind: "type"; files: PickedFile[]; choice: TypeChoice }
  | { kind: "review"; chosen: Chosen; groups: ReviewGroups; videos: PickedFile[] }
  | { kind: "confirm"; chosen: Chosen };

const NONE: FlowStep = { kind: "none" };
const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function useGalleryUploadFlow({
  gallery,
  access,
  studioName,
  upload,
}: {
  gallery: Gallery;
  access: UploadAccess;
  studioName: string;
  upload: Pick<UploadManagerApi, "startUpload">;
}) {
  const toast = useToast();
  const [step, setStep] = useState<FlowStep>(NONE);
  const cancel = useCallback(() => setStep(NONE), []);

  const start = useCallback(
    async ({ files, type, extraInvoiceId }: Chosen) => {
      setStep(NONE);
      try {
        await upload.startUpload({
          filePaths: files,
          clientName: gallery.client_name,
          bookingId: gallery.booking_id,
          bookingName: gallery.booking_name,
          eventId: gallery._id,
          eventName: gallery.event_title,
          uploadType: type,
          extraInvoiceId,
          studioName,
          watermarkEnabled: await watermarkChoice(),
          showPelgoLogo: false,
        });
      } catch (e) {
        toast(message(e), "error");
      }
    },
    [gallery, studioName, upload, toast],
  );

  const confirm = useCallback(
    async (chosen: Chosen) => {
      if (await confirmationSkipped()) await start(chosen);
      else setStep({ kind: "confirm", chosen });
    },
    [start],
  );

  const choose = useCallback(
    async (chosen: Chosen) => {
      const refusal = uploadRefusal(access, chosen.type, chosen.files);
      if (refusal) {
        setStep(NONE);
        return toast(refusal, "error");
      }
      if (chosen.type !== "edited" || chosen.files.every((f) => fileKind(f.name) === "video")) return confirm(chosen);
      let fresh: Gallery;
      try {
        fresh = await getGallery(gallery._id);
      } catch {
        setStep(NONE);
        return toast("Could not load selection for review", "error");
      }
      const groups = deliveryReview(fresh, chosen.files);
      if (!groups) return confirm(chosen);
      setStep({ kind: "review", chosen, groups, videos: chosen.files.filter((f) => fileKind(f.name) === "video") });
    },
    [access, gallery._id, confirm, toast],
  );

  const begin = useCallback(
    (files: PickedFile[]) => {
      const unsupported = files.filter((f) => fileKind(f.name) === "other");
      if (unsupported.length > 0) return toast(`Unsupported file type: ${unsupported.map((f) => f.name).join(", ")}`, "error");
      if (!gallery.booking_id) return toast("This gallery is not linked to a booking yet", "error");
      const choice = typeChoice(access, { status: gallery.selection_status, picked: clientHasPicked(gallery) }, files);
      if (!choice) return void choose({ files, type: "selection" });
      setStep({ kind: "type", files, choice });
    },
    [access, gallery, choose, toast],
  );

  const fromPaths = useCallback(
    async (paths: string[]) => {
      let files: PickedFile[];
      try {
        files = await collectUploadPaths(paths);
      } catch {
        return toast("Could not read dropped files", "error");
      }
      if (files.length === 0) return toast("No supported photos or videos found", "error");
      begin(files);
    },
    [begin, toast],
  );

  const browse = useCallback(async () => {
    try {
      const paths = await openFilesDialog();
      if (paths && paths.length > 0) await fromPaths(paths);
    } catch (e) {
      toast(message(e), "error");
    }
  }, [fromPaths, toast]);

  return {
    step,
    cancel,
    fromPaths,
    browse,
    /** The type dialog's answer. */
    typeChosen: (files: PickedFile[], type: UploadType, extraInvoiceId?: string) => void choose({ files, type, extraInvoiceId }),
    /** What is left after the review, with the videos that skipped it. */
    reviewed: (chosen: Chosen, photos: PickedFile[], videos: PickedFile[]) => void confirm({ ...chosen, files: [...photos, ...videos] }),
    confirmed: (chosen: Chosen) => void start(chosen),
  };
}
