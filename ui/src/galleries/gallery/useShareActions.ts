// Copying a gallery's link as a message for the client, and opening it as the client sees it.
import { useCallback, useMemo } from "react";
import { clipboard, opener } from "../../host";
import { cacheKeys, dataCache } from "../../service/cache";
import { getBookingGallerySettings, type Gallery } from "../../service/endpoints/galleries";
import { useToast } from "../../lib/toast";
import { galleryLink, onWindows, shareMessage, sharePurpose, type SharePurpose } from "../../service/gallerySharing";

/** The booking's PIN when it requires one and the service tells it; none when it cannot be read. */
async function knownPin(bookingId: string | undefined): Promise<string | null> {
  if (!bookingId) return null;
  const key = cacheKeys.galleryPin(bookingId);
  try {
    const s =
      dataCache.peek<Awaited<ReturnType<typeof getBookingGallerySettings>>>(key) ?? (await dataCache.fetch(key, () => getBookingGallerySettings(bookingId)));
    return s.requireDownloadPin && s.downloadPin ? s.downloadPin : null;
  } catch {
    return null;
  }
}

export function useShareActions(gallery: Gallery | undefined) {
  const toast = useToast();
  const code = gallery?.booking_code;
  const id = gallery?._id;
  const link = code && id ? galleryLink(code, id) : null;

  const copy = useCallback(
    async (url: string, purpose: SharePurpose) => {
      try {
        const pin = await knownPin(gallery?.booking_id);
        await clipboard.writeText(shareMessage({ clientName: gallery?.client_name, purpose, link: url, pin, windows: onWindows() }));
        toast("Gallery link copied", "success");
      } catch {
        toast("Could not copy gallery link", "error");
      }
    },
    [gallery?.booking_id, gallery?.client_name, toast],
  );

  return useMemo(() => {
    if (!link || !gallery || !code) return null;
    return {
      link,
      copyLink: () => void copy(link, sharePurpose(gallery.selection_status, false)),
      copyExtraLink: () => void copy(galleryLink(code, gallery._id, { extra: true }), "download"),
      openInBrowser: () => void opener.openUrl(link).catch(() => toast("Could not open the gallery", "error")),
    };
  }, [link, gallery, code, copy, toast]);
}
