// The opened gallery's data: its detail and its booking's collections, through the response
// cache, kept up to date when the client acts on the gallery site.
import { useEffect } from "react";
import { cacheKeys, dataCache } from "../../service/cache";
import { useServiceData } from "../../service/data/useServiceData";
import { getGallery, listCollections, type Collection, type Gallery } from "../../service/endpoints/galleries";
import { ApiError } from "../../service/errors";
import { GALLERIES_RELOAD_EVENT } from "../../shell/notifications/controller";
import { createdGallery } from "../list/created";
import type { CreatedGallery } from "../types";

/** What a gallery created a moment ago shows until the service lists it. */
export function placeholderGallery(c: CreatedGallery): Gallery {
  return {
    _id: c.id,
    booking_id: c.bookingId,
    booking_name: c.bookingName,
    booking_code: c.bookingCode,
    client_name: c.clientName,
    event_title: c.name,
    selection_status: "new",
    selection_limit: 0,
    selection_locked: false,
    files: [],
    edited_files: [],
    extra_files: [],
  };
}

const isNotFound = (e: unknown) => (e instanceof ApiError && e.status === 404) || (e instanceof Error && /not found|404/i.test(e.message));

/** The detail, or the placeholder of a just-created gallery that the service does not know yet. */
export async function loadGallery(id: string, created: (id: string) => CreatedGallery | undefined): Promise<Gallery> {
  try {
    return await getGallery(id);
  } catch (e) {
    const c = created(id);
    if (c && isNotFound(e)) return placeholderGallery(c);
    throw e;
  }
}

/** A client's pick, like or download lands in the detail: load it again. */
function useLiveReload(galleryId: string, bookingId: string | undefined): void {
  useEffect(() => {
    const reload = () => {
      dataCache.invalidate(cacheKeys.galleryDetail(galleryId));
      if (bookingId) dataCache.invalidate(cacheKeys.galleryCollections(bookingId));
    };
    window.addEventListener(GALLERIES_RELOAD_EVENT, reload);
    return () => window.removeEventListener(GALLERIES_RELOAD_EVENT, reload);
  }, [galleryId, bookingId]);
}

export function useGallery(galleryId: string, created: (id: string) => CreatedGallery | undefined = createdGallery) {
  const detail = useServiceData(cacheKeys.galleryDetail(galleryId), () => loadGallery(galleryId, created));
  const bookingId = detail.data?.booking_id;
  const collections = useServiceData<Collection[]>(bookingId ? cacheKeys.galleryCollections(bookingId) : null, () => listCollections(bookingId ?? ""));
  useLiveReload(galleryId, bookingId);
  return { detail, collections };
}

/** The collections in the booking's order. */
export function sortedCollections(list: readonly Collection[]): Collection[] {
  return [...list].sort((a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0));
}
