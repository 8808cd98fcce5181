// "Where should these go?": one card per upload type the user may choose, with the watermark,
// photobook and invoice choices that belong to the chosen type.
import { useState } from "react";
import { Dialog } from "../../components/Dialog";
import { Switch } from "../../components/Switch";
import { updateGallerySetting } from "../../service/endpoints/galleries";
import { useToast } from "../../lib/toast";
import type { UploadType } from "../types";
import { ExtraInvoicePicker } from "./ExtraInvoicePicker";
import { UPLOAD_TYPES, type TypeChoice } from "./uploadTypes";
import { useWatermarkChoice } from "./useWatermarkChoice";

export interface TypeDialogProps {
  choice: TypeChoice;
  galleryId: string;
  bookingId: string;
  /** The gallery's photobook setting; undefined when the user cannot change it here. */
  intendedForAlbum?: boolean;
  formatMoney: (amount: number) => string;
  onContinue: (type: UploadType, extraInvoiceId?: string) => void;
  onCancel: () => void;
}

export function UploadTypeDialog({ choice, galleryId, bookingId, intendedForAlbum, formatMoney, onContinue, onCancel }: TypeDialogProps) {
  const toast = useToast();
  const [type, setType] = useState<UploadType | null>(choice.preselected);
  const [invoice, setInvoice] = useState<string | null>(null);
  const [watermark, setWatermark] = useWatermarkChoice();
  const [photobook, setPhotobook] = useState(intendedForAlbum === true);
  const ready = type !== null && (type !== "extra" || invoice !== null);

  const changePhotobook = async (on: boolean) => {
    setPhotobook(on);
    try {
      await updateGallerySetting(galleryId, { intended_for_album: on });
    } catch {
      setPhotobook(!on);
      toast("Couldn't save the photobook setting", "error");
    }
  };

  return (
    <Dialog open onOpenChange={(o) => !o && onCancel()} title="Where should these go?" description={choice.heading}>
      {choice.note && <p className="muted small">{choice.note}</p>}
      <div className="upload-type-cards" role="radiogroup" aria-label="Upload type">
        {choice.types.map((t) => (
          <button
            key={t}
            type="button"
            role="radio"
            aria-checked={type === t}
            className={`upload-type-card ${type === t ? "chosen" : ""}`}
            onClick={() => setType(t)}
          >
            <strong>{UPLOAD_TYPES[t].label}</strong>
            <span className="muted small">{UPLOAD_TYPES[t].line}</span>
            {t === "selection" && choice.reviewHint && <span className="small">{choice.reviewHint}</span>}
          </button>
        ))}
      </div>
      {type === "selection" && <Switch label="Watermark" hint="Watermark Review uploads" checked={watermark} onChange={setWatermark} />}
      {type === "edited" && intendedForAlbum !== undefined && (
        <Switch
          label="Will the client need a physical photobook?"
          hint="We'll analyze these photos now so the photobook is ready to generate later."
          checked={photobook}
          onChange={(on) => void changePhotobook(on)}
        />
      )}
      {type === "extra" && <ExtraInvoicePicker bookingId={bookingId} value={invoice} onChange={setInvoice} format={formatMoney} />}
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={onCancel}>
          Cancel
        </button>
        <button
          type="button"
          className="btn primary"
          disabled={!ready}
          onClick={() => type && onContinue(type, type === "extra" ? (invoice ?? undefined) : undefined)}
        >
          Continue
        </button>
      </div>
    </Dialog>
  );
}
