// The first step of a new photobook: booking, collections, size, page budget, photo count and story recipe.
import { useState } from "react";
import { ErrorState, LoadingState } from "../../components/states";
import { cacheKeys } from "../../service/cache";
import { useServiceData } from "../../service/data/useServiceData";
import { listBookings, type Booking } from "../../service/endpoints/bookings";
import { listCollections, type Collection } from "../../service/endpoints/galleries";
import { clientNameOf, displayTitle } from "../../service/bookingNames";
import type { AlbumSetup } from "../session/types";
import { useAlbumCreation } from "./albumCreation";
import { PageBudgetFields } from "./PageBudgetFields";
import { DEFAULT_OPENING_SPREADS, defaultSetup, SIZE_PRESETS, setupDimensions } from "./setupRules";

export interface SetupChoice {
  bookingId: string;
  albumId: string;
  clientName?: string;
  bookingTitle?: string;
  setup: AlbumSetup;
}

function Collections({ all, chosen, onChange }: { all: Collection[]; chosen: string[]; onChange: (ids: string[]) => void }) {
  if (all.length === 0) return <p className="muted">This booking has no collections yet.</p>;
  return (
    <fieldset className="album-setup-collections">
      <legend>Collections</legend>
      {all.map((c) => (
        <label key={c.id}>
          <input
            type="checkbox"
            checked={chosen.includes(c.id)}
            onChange={(e) => onChange(e.target.checked ? [...chosen, c.id] : chosen.filter((id) => id !== c.id))}
          />
          {c.title || "Collection"}
          {c.total_photos ? (
            <span className="muted">
              {" "}
              · {c.total_photos} photo{c.total_photos === 1 ? "" : "s"}
            </span>
          ) : null}
        </label>
      ))}
    </fieldset>
  );
}

export function AlbumSetupStep({
  bookingId: initialBooking,
  sourceEventIds,
  onReady,
  onCancel,
}: {
  bookingId?: string;
  sourceEventIds?: string[];
  onReady: (choice: SetupChoice) => void;
  onCancel: () => void;
}) {
  const bookings = useServiceData(cacheKeys.bookingsOwn, () => listBookings({ limit: 100, owned_only: true }));
  const [bookingId, setBookingId] = useState(initialBooking ?? "");
  // Null until the user changes the collections: every collection of the booking.
  const [eventIds, setEventIds] = useState<string[] | null>(sourceEventIds ?? null);
  const [setup, setSetup] = useState<AlbumSetup>(defaultSetup());
  const [busy, setBusy] = useState(false);
  const create = useAlbumCreation();
  const booking: Booking | undefined = bookings.data?.find((b) => b.id === bookingId);
  const collections = useServiceData(bookingId ? cacheKeys.galleryCollections(bookingId) : null, () => listCollections(bookingId));
  const chosen = eventIds ?? (collections.data ?? []).map((c) => c.id);
  const size = setupDimensions(setup);
  const sizeValid = size.widthIn > 0 && size.heightIn > 0;

  const choosePreset = (preset: string) =>
    setSetup(
      preset === "custom" ? { ...setup, preset, customWidthIn: size.widthIn, customHeightIn: size.heightIn } : { ...defaultSetup(preset), ...pick(setup) },
    );
  const next = async () => {
    setBusy(true);
    try {
      const albumId = await create(bookingId, chosen, setup);
      if (albumId) onReady({ bookingId, albumId, clientName: booking && clientNameOf(booking), bookingTitle: booking && displayTitle(booking), setup });
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      className="album-setup"
      data-testid="album-setup"
      onSubmit={(e) => {
        e.preventDefault();
        void next();
      }}
    >
      <h2>New photobook</h2>
      <label>
        Booking{" "}
        {bookings.loading ? (
          <span className="muted">Loading bookings…</span>
        ) : (
          <select
            aria-label="Booking"
            value={bookingId}
            onChange={(e) => {
              setBookingId(e.target.value);
              setEventIds(null);
            }}
          >
            <option value="">Choose a booking</option>
            {(bookings.data ?? []).map((b) => (
              <option key={b.id} value={b.id}>
                {[displayTitle(b), clientNameOf(b)].filter(Boolean).join(" · ")}
              </option>
            ))}
          </select>
        )}
      </label>
      {bookingId &&
        (collections.loading ? (
          <LoadingState label="Loading collections…" />
        ) : collections.error && !collections.data ? (
          <ErrorState error={collections.error} onRetry={collections.reload} />
        ) : (
          <Collections all={collections.data ?? []} chosen={chosen} onChange={setEventIds} />
        ))}
      <div className="row">
        <label>
          Size{" "}
          <select aria-label="Size" value={setup.preset} onChange={(e) => choosePreset(e.target.value)}>
            {SIZE_PRESETS.map((p) => (
              <option key={p.id} value={p.id}>
                {p.label}
              </option>
            ))}
          </select>
        </label>
        {setup.preset === "custom" && (
          <>
            <label>
              Width (in){" "}
              <input
                type="number"
                min={1}
                step={0.25}
                value={setup.customWidthIn}
                onChange={(e) => setSetup({ ...setup, customWidthIn: Number(e.target.value) })}
              />
            </label>
            <label>
              Height (in){" "}
              <input
                type="number"
                min={1}
                step={0.25}
                value={setup.customHeightIn}
                onChange={(e) => setSetup({ ...setup, customHeightIn: Number(e.target.value) })}
              />
            </label>
          </>
        )}
      </div>
      <div className="row">
        <PageBudgetFields value={setup} onChange={(budget) => setSetup({ ...setup, ...budget })} />
      </div>
      <div className="row">
        <label>
          <input
            type="checkbox"
            checked={setup.storyRecipe === "itinerary"}
            onChange={(e) =>
              setSetup({
                ...setup,
                storyRecipe: e.target.checked ? "itinerary" : undefined,
                openingSpreads: e.target.checked ? (setup.openingSpreads ?? DEFAULT_OPENING_SPREADS) : undefined,
              })
            }
          />{" "}
          Open with the entrances (itinerary)
        </label>
        {setup.storyRecipe === "itinerary" && (
          <label>
            Opening spreads{" "}
            <input
              type="number"
              min={1}
              max={10}
              value={setup.openingSpreads ?? DEFAULT_OPENING_SPREADS}
              onChange={(e) => setSetup({ ...setup, openingSpreads: Math.max(1, Math.round(Number(e.target.value))) })}
            />
          </label>
        )}
      </div>
      {bookings.error && !bookings.data && <ErrorState error={bookings.error} onRetry={bookings.reload} />}
      <div className="footer">
        <button type="button" className="btn ghost" onClick={onCancel}>
          Cancel
        </button>
        <button type="submit" className="btn primary" disabled={busy || !bookingId || chosen.length === 0 || !sizeValid}>
          {busy ? "Creating…" : "Choose photos"}
        </button>
      </div>
    </form>
  );
}

/** The choices a preset change keeps. */
function pick(s: AlbumSetup): Partial<AlbumSetup> {
  return { maxPages: s.maxPages, photoCount: s.photoCount, storyRecipe: s.storyRecipe, openingSpreads: s.openingSpreads };
}
