// The itinerary of entrances that opens the album: built by the service from the selection,
// then retitled, re-roled and merged by hand (each edit saved at once).
import { useState } from "react";
import { s } from "../../lib/plural";
import { useMutation } from "../../service/data/useMutation";
import { buildItinerary, saveItinerary, type Itinerary } from "../../service/endpoints/albums";
import { KIND_LABEL, knownRole, mergeWithNext, retitle, ROLE_LABELS, setRole } from "./itineraryLabels";

interface Props {
  bookingId: string;
  albumId: string;
  selectedPhotoIds: readonly string[];
  onClose: () => void;
}

export function ItineraryPanel({ bookingId, albumId, selectedPhotoIds, onClose }: Props) {
  const mutate = useMutation();
  const [itinerary, setItinerary] = useState<Itinerary | null>(null);
  const [busy, setBusy] = useState(false);

  const build = async () => {
    setBusy(true);
    const r = await mutate({
      send: () => buildItinerary(bookingId, albumId, { selected_photo_ids: [...selectedPhotoIds], refresh: itinerary !== null }),
      failure: "Could not build the itinerary",
    });
    setBusy(false);
    if (r.ok) setItinerary(r.value.itinerary);
  };

  /** Shows the edit at once; a refusal puts the earlier itinerary back. */
  const edit = async (next: Itinerary) => {
    const before = itinerary;
    setItinerary(next);
    const r = await mutate({ send: () => saveItinerary(bookingId, albumId, next.items), failure: "Could not save the itinerary" });
    if (!r.ok) setItinerary(before);
  };

  return (
    <aside className="album-panel" aria-label="Itinerary">
      <header>
        <h2>Itinerary</h2>
        <button type="button" className="btn ghost small" onClick={onClose} aria-label="Close itinerary">
          ✕
        </button>
      </header>
      <button type="button" className="btn secondary small" disabled={busy} onClick={() => void build()}>
        {busy ? "Building…" : itinerary ? "Rebuild itinerary" : "Build itinerary"}
      </button>
      {itinerary && (
        <ol className="itinerary-list">
          {itinerary.items.map((item, i) => (
            <li key={i} data-testid="itinerary-item">
              <span className="muted">{KIND_LABEL[item.kind]}</span>
              <input
                aria-label="Chapter title"
                defaultValue={item.title}
                key={`${i}:${item.title}`}
                onBlur={(e) => e.target.value !== item.title && void edit(retitle(itinerary, i, e.target.value))}
              />
              {item.kind === "entrance" && (
                <select aria-label="Entrance role" value={knownRole(item.role)} onChange={(e) => void edit(setRole(itinerary, i, e.target.value))}>
                  {ROLE_LABELS.map(([id, label]) => (
                    <option key={id} value={id}>
                      {label}
                    </option>
                  ))}
                </select>
              )}
              <span className="muted">
                {item.photo_ids.length} photo{s(item.photo_ids.length)}
              </span>
              {i < itinerary.items.length - 1 && (
                <button type="button" className="btn ghost small" onClick={() => void edit(mergeWithNext(itinerary, i))}>
                  Merge with next
                </button>
              )}
            </li>
          ))}
        </ol>
      )}
    </aside>
  );
}
