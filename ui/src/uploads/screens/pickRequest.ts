// A request to open the file dialog for one gallery, from outside its screen ("Upload more to
// this gallery"): held until that gallery's screen takes it, whether it is open already or opens next.
const EVENT = "uploads:pick-request";
let pending: string | null = null;

export function requestPick(galleryId: string): void {
  pending = galleryId;
  window.dispatchEvent(new Event(EVENT));
}

/** Calls `open` whenever a request for this gallery is waiting; answers the unsubscribe. */
export function onPickRequest(galleryId: string, open: () => void): () => void {
  const take = () => {
    if (pending !== galleryId) return;
    pending = null;
    open();
  };
  take();
  window.addEventListener(EVENT, take);
  return () => window.removeEventListener(EVENT, take);
}
