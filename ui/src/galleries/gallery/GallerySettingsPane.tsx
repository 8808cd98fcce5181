// "Gallery settings": the booking's PIN, and this gallery's pick limit, pick lock and photobook flag.
import { useState } from "react";
import { SidePanel } from "../../components/Dialog";
import { cacheKeys } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { updateGallerySetting, type Gallery, type GallerySettingChange } from "../../service/endpoints/galleries";
import { PinSettings } from "./PinSettings";
import { Switch } from "../../components/Switch";

/** The typed limit as a whole number of at least 0. */
export function limitFrom(text: string): number {
  const n = Math.round(Number(text));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

function LimitField({ value, onSave }: { value: number; onSave: (n: number) => void }) {
  const [text, setText] = useState<string | null>(null);
  const commit = () => {
    if (text === null) return;
    const n = limitFrom(text);
    setText(null);
    if (n !== value) onSave(n);
  };
  return (
    <label className="field">
      <span>Selection limit</span>
      <input
        type="number"
        min={0}
        step={1}
        value={text ?? String(value)}
        onChange={(e) => setText(e.target.value)}
        onBlur={commit}
        onKeyDown={(e) => e.key === "Enter" && commit()}
      />
      <span className="muted small">Max photos the client can select. 0 means no limit.</span>
    </label>
  );
}

export function GallerySettingsPane({
  open,
  onOpenChange,
  gallery,
  onCreatePhotobook,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  gallery: Gallery;
  onCreatePhotobook?: () => void;
}) {
  const mutate = useMutation();
  const key = cacheKeys.galleryDetail(gallery._id);
  const save = (change: GallerySettingChange, shown: Partial<Gallery>, failure: string) =>
    void mutate<Gallery, Partial<Gallery>>({
      key,
      optimistic: (g) => ({ ...(g ?? gallery), ...shown }),
      send: () => updateGallerySetting(gallery._id, change),
      failure,
    });
  return (
    <SidePanel open={open} onOpenChange={onOpenChange} title="Gallery settings">
      {gallery.booking_id && <PinSettings bookingId={gallery.booking_id} />}
      <section className="settings-group">
        <LimitField
          value={gallery.selection_limit ?? 0}
          onSave={(n) => save({ selection_limit: n }, { selection_limit: n }, "Failed to update selection limit")}
        />
        <Switch
          label="Lock selection"
          hint="Clients can't add, remove, or resubmit picks while locked"
          checked={gallery.selection_locked === true}
          onChange={(on) => save({ locked: on }, { selection_locked: on }, "Failed to update selection lock")}
        />
      </section>
      <section className="settings-group">
        <h3>Photobook</h3>
        <Switch
          label="Client is getting a photobook"
          hint="We'll run photo analysis on delivered photos so the album is ready to generate later."
          checked={gallery.intended_for_album === true}
          onChange={(on) => save({ intended_for_album: on }, { intended_for_album: on }, "Failed to update photobook setting")}
        />
        {onCreatePhotobook && (
          <button type="button" className="btn ghost small" onClick={onCreatePhotobook} title="Start a photobook using this collection's delivered photos.">
            Create photobook
          </button>
        )}
      </section>
    </SidePanel>
  );
}
