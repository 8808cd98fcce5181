// Sharing the album with the client: its publish status, whether it changed since it was
// published, publishing (after saving) with the link copied, and stopping the share.
import { useCallback, useEffect, useState } from "react";
import { clipboard, opener } from "../../host";
import { useDebounced } from "../../lib/useDebounced";
import { cacheKeys, dataCache } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { getPublishStatus, publishAlbum, saveAlbumDraft, unpublishAlbum, type GeneratedAlbum, type PublishStatus } from "../../service/endpoints/albums";
import { useToast } from "../../lib/toast";
import { hasUnpublishedChanges, publishSignature } from "./publishSignature";

export const SIGNATURE_DELAY_MS = 400;

export function usePublishing(bookingId: string, albumId: string, draft: GeneratedAlbum) {
  const key = cacheKeys.albumPublish(albumId);
  const { data: status, reload } = useServiceData(key, () => getPublishStatus(bookingId, albumId));
  const mutate = useMutation();
  const toast = useToast();
  const signature = useDebounced(publishSignature(draft.album), SIGNATURE_DELAY_MS);
  const [published, setPublished] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  // The first status that says "published, nothing changed" makes the current album the published one.
  const settled = status?.published === true && status.has_unpublished_changes !== true;
  useEffect(() => {
    if (settled) setPublished((p) => p ?? signature);
  }, [settled, signature]);

  const copy = useCallback(
    async (url: string, text: string) => {
      try {
        await clipboard.writeText(url);
        toast(text, "success");
      } catch {
        toast("Could not copy the link", "error");
      }
    },
    [toast],
  );

  const publish = async () => {
    const wasPublished = status?.published === true;
    const sent = publishSignature(draft.album);
    setBusy(true);
    const r = await mutate<PublishStatus, PublishStatus>({
      send: async () => {
        await saveAlbumDraft(bookingId, albumId, draft);
        return publishAlbum(bookingId, albumId);
      },
      failure: "Could not publish album",
    });
    setBusy(false);
    if (!r.ok) return;
    dataCache.set(key, { ...r.value, published: true, has_unpublished_changes: false });
    setPublished(sent);
    if (r.value.share_url) await copy(r.value.share_url, wasPublished ? "Updated — link copied" : "Link copied");
  };

  const stopSharing = async () => {
    setBusy(true);
    const r = await mutate({ send: () => unpublishAlbum(bookingId, albumId), failure: "Could not stop sharing" });
    setBusy(false);
    if (!r.ok) return;
    setPublished(null);
    reload();
    toast("Album link disabled", "success");
  };

  const shareUrl = status?.published ? status.share_url : undefined;
  return {
    status,
    busy,
    unpublishedChanges: hasUnpublishedChanges(status, signature, published),
    publish,
    stopSharing,
    copyLink: shareUrl ? () => void copy(shareUrl, "Link copied") : undefined,
    preview: shareUrl ? () => void opener.openUrl(shareUrl) : undefined,
  };
}
