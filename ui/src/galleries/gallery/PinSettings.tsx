// The booking's download PIN: one for all its galleries.
import { useState } from "react";
import { ErrorState, LoadingState } from "../../components/states";
import { clipboard } from "../../host";
import { cacheKeys, dataCache } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { getBookingGallerySettings, updateBookingGallerySettings, type BookingGallerySettings } from "../../service/endpoints/galleries";
import { useToast } from "../../lib/toast";
import { Switch } from "../../components/Switch";

export function PinSettings({ bookingId }: { bookingId: string }) {
  const key = cacheKeys.galleryPin(bookingId);
  const { data, loading, reload } = useServiceData(key, () => getBookingGallerySettings(bookingId));
  const mutate = useMutation();
  const toast = useToast();
  const [shown, setShown] = useState(false);
  const [generating, setGenerating] = useState(false);

  const setRequired = async (on: boolean) => {
    const r = await mutate<BookingGallerySettings, BookingGallerySettings>({
      key,
      optimistic: (s) => ({ ...(s ?? { requireDownloadPin: on }), requireDownloadPin: on }),
      send: () => updateBookingGallerySettings(bookingId, { requireDownloadPin: on }),
      failure: "Failed to save PIN",
    });
    if (r.ok && r.value) dataCache.set(key, r.value);
  };

  // A new PIN comes from turning the PIN off and on again.
  const regenerate = async () => {
    setGenerating(true);
    const r = await mutate<BookingGallerySettings, BookingGallerySettings>({
      send: async () => {
        await updateBookingGallerySettings(bookingId, { requireDownloadPin: false });
        return updateBookingGallerySettings(bookingId, { requireDownloadPin: true });
      },
      failure: "Failed to regenerate PIN",
    });
    setGenerating(false);
    if (r.ok) {
      dataCache.set(key, r.value);
      setShown(true);
      toast("New gallery PIN generated", "success");
    } else {
      // The first change may have gone through: show the PIN as the service now holds it.
      dataCache.invalidate(key);
    }
  };

  const copy = async (pin: string) => {
    try {
      await clipboard.writeText(pin);
      toast("PIN copied", "success");
    } catch {
      toast("Could not copy PIN", "error");
    }
  };

  if (loading) return <LoadingState />;
  if (!data) return <ErrorState error="Failed to load gallery PIN" onRetry={reload} />;
  const pin = data.downloadPin;
  return (
    <section className="settings-group" aria-label="Gallery PIN">
      <h3>Client access</h3>
      <h4>Gallery PIN</h4>
      <Switch
        label="Require PIN"
        hint="Clients enter this PIN to open the gallery and download photos"
        checked={data.requireDownloadPin}
        onChange={(on) => void setRequired(on)}
      />
      {data.requireDownloadPin && (
        <div className="pin-row">
          <code className="pin" aria-label="PIN">
            {shown && pin ? pin : (data.download_pin_masked ?? "****")}
          </code>
          {pin && (
            <button type="button" className="btn ghost small" onClick={() => setShown((v) => !v)}>
              {shown ? "Hide PIN" : "Show PIN"}
            </button>
          )}
          {pin && (
            <button type="button" className="btn ghost small" onClick={() => void copy(pin)}>
              Copy PIN
            </button>
          )}
          <button type="button" className="btn ghost small" disabled={generating} onClick={() => void regenerate()}>
            {generating ? "Generating…" : "Generate new PIN"}
          </button>
        </div>
      )}
    </section>
  );
}
