// The gallery screen's changes: publish, unpublish, remove files, delete, move, rename, payment lock.
import { useCallback, useMemo } from "react";
import { cacheKeys, dataCache, invalidateGallery, invalidateGalleryLists } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import * as api from "../../service/endpoints/galleries";
import type { Collection, Gallery, GalleryFile } from "../../service/endpoints/galleries";
import { s } from "../../lib/plural";
import { useToast } from "../../lib/toast";
import { hasFinals } from "../../service/galleryPicks";

/** The toast after removing files one by one. */
export function removalResult(ok: number, total: number): string {
  return ok === total ? `Removed ${total} photo${s(total)}` : `Removed ${ok} of ${total} — ${total - ok} failed`;
}

/** Whether a file may be removed from the grid shown. */
export function canRemove(g: Gallery, finalsView: boolean, picked: boolean): boolean {
  return g.selection_status === "delivered" || (g.selection_status === "edited" && finalsView) || !picked;
}

const withoutFiles = (g: Gallery, ids: ReadonlySet<string>): Gallery => ({
  ...g,
  files: g.files?.filter((f) => !ids.has(f.file_id)),
  edited_files: g.edited_files?.filter((f) => !ids.has(f.file_id)),
});

/** Publishing opens the galleries with finals as delivered and the others for picking. */
function published(g: Gallery, on: boolean): Gallery {
  if (!on) return { ...g, published: false };
  const status = hasFinals(g) ? "delivered" : g.selection_status === "new" ? "pending" : g.selection_status;
  return { ...g, published: true, selection_status: status };
}

export function useGalleryActions(gallery: Gallery | undefined) {
  const mutate = useMutation();
  const toast = useToast();
  const id = gallery?._id ?? "";
  const bookingId = gallery?.booking_id ?? "";
  const name = gallery?.event_title || "Untitled gallery";
  const key = cacheKeys.galleryDetail(id);
  const refresh = useCallback(() => invalidateGallery(id, bookingId), [id, bookingId]);

  const publish = useCallback(async () => {
    const r = await mutate<Gallery, unknown>({
      key,
      optimistic: (g) => published(g ?? { _id: id }, true),
      send: () => api.publishBooking(bookingId),
      invalidate: refresh,
      failure: "Failed to publish gallery",
    });
    if (r.ok) toast("Gallery published — client notified by email if an address is on file", "success");
    return r.ok;
  }, [mutate, toast, key, id, bookingId, refresh]);

  const unpublish = useCallback(async () => {
    const r = await mutate<Gallery, void>({
      key,
      optimistic: (g) => published(g ?? { _id: id }, false),
      send: () => api.unpublishBooking(bookingId),
      invalidate: refresh,
      failure: "Failed to unpublish gallery",
    });
    if (r.ok) toast("Gallery unpublished", "success");
    return r.ok;
  }, [mutate, toast, key, id, bookingId, refresh]);

  /** Each file is deleted on its own; the grid drops them at once and the reload restores any that failed. */
  const removeFiles = useCallback(
    async (files: readonly GalleryFile[]) => {
      const ids = new Set(files.map((f) => f.file_id));
      const r = await mutate<Gallery, number>({
        key,
        optimistic: (g) => withoutFiles(g ?? { _id: id }, ids),
        send: async () => {
          let ok = 0;
          let failure: Error | null = null;
          for (const f of files) {
            try {
              await api.deleteCollectionFile(bookingId, id, f.file_id);
              ok += 1;
            } catch (e) {
              failure = e instanceof Error ? e : new Error(String(e));
            }
          }
          if (ok === 0 && failure !== null) throw failure;
          return ok;
        },
        invalidate: refresh,
        failure: files.length === 1 ? "Failed To Remove File" : "Failed to remove photos",
      });
      if (r.ok)
        toast(files.length === 1 && r.value === 1 ? "File Removed" : removalResult(r.value, files.length), r.value === files.length ? "success" : "error");
      return r.ok;
    },
    [mutate, toast, key, id, bookingId, refresh],
  );

  const deleteGallery = useCallback(async () => {
    const r = await mutate<Gallery, void>({
      send: () => api.deleteCollection(bookingId, id),
      // The detail is gone: only what listed it loads again.
      invalidate: () => invalidateGalleryLists(bookingId),
      failure: "Failed to delete gallery",
    });
    if (r.ok) toast("Gallery deleted", "success");
    return r.ok;
  }, [mutate, toast, id, bookingId]);

  const moveTo = useCallback(
    async (target: { id: string; name: string }) => {
      const r = await mutate<Gallery, void>({
        key,
        optimistic: (g) => ({ ...(g ?? { _id: id }), booking_id: target.id, booking_name: target.name, is_standalone: false }),
        send: () => api.moveGallery(id, target.id),
        invalidate: () => {
          refresh();
          invalidateGalleryLists(target.id);
        },
        failure: "Could not attach booking",
      });
      if (r.ok) toast(`Attached to ${target.name}`, "success");
      return r.ok;
    },
    [mutate, toast, key, id, refresh],
  );

  const rename = useCallback(
    async (title: string) => {
      const r = await mutate<Gallery, Partial<Collection>>({
        key,
        optimistic: (g) => ({ ...(g ?? { _id: id }), event_title: title }),
        send: () => api.updateCollection(bookingId, id, { title }),
        invalidate: refresh,
        failure: "Could not rename collection",
      });
      return r.ok;
    },
    [mutate, key, id, bookingId, refresh],
  );

  /** `override` true lets the client in while the balance is unpaid. */
  const setPaymentOverride = useCallback(
    async (override: boolean) => {
      const listKey = cacheKeys.galleryCollections(bookingId);
      const r = await mutate<Collection[], Partial<Collection>>({
        key: listKey,
        optimistic: (list) =>
          (list ?? []).map((c) => (c.id === id ? { ...c, deliverables_payment_override: override, client_gallery_payment_locked: !override } : c)),
        send: () => api.updateCollection(bookingId, id, { deliverables_payment_override: override }),
        failure: "Could not change the lock",
      });
      if (!r.ok) return false;
      const fields = pickLockFields(r.value);
      const list = dataCache.peek<Collection[]>(listKey);
      if (list)
        dataCache.set(
          listKey,
          list.map((c) => (c.id === id ? { ...c, ...fields } : c)),
        );
      toast(override ? `"${name}" unlocked — the client can view it while the balance is unpaid` : `"${name}" re-locked until the balance is paid`, "success");
      return true;
    },
    [mutate, toast, id, bookingId, name],
  );

  return useMemo(
    () => ({ publish, unpublish, removeFiles, deleteGallery, moveTo, rename, setPaymentOverride }),
    [publish, unpublish, removeFiles, deleteGallery, moveTo, rename, setPaymentOverride],
  );
}

const LOCK_FIELDS = ["client_gallery_payment_locked", "client_gallery_payment_lock_eligible", "deliverables_payment_override", "outstanding_balance"] as const;

function pickLockFields(answer: Partial<Collection>): Partial<Collection> {
  return Object.fromEntries(LOCK_FIELDS.filter((k) => answer[k] !== undefined).map((k) => [k, answer[k]]));
}
