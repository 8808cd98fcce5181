// The album being set up: created on the service for a booking and its collections, once per choice.
import { useRef } from "react";
import { invalidateAlbumLists } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { createAlbum } from "../../service/endpoints/albums";
import { useToast } from "../../lib/toast";
import type { AlbumSetup } from "../session/types";
import { albumSize } from "./setupRules";

const choiceKey = (bookingId: string, eventIds: readonly string[]) => `${bookingId}|${[...eventIds].sort().join(",")}`;

/** Creates (or reuses) the album for a booking and collections; the same choice again posts nothing. */
export function useAlbumCreation(): (bookingId: string, eventIds: string[], setup: AlbumSetup) => Promise<string | null> {
  const mutate = useMutation();
  const toast = useToast();
  const last = useRef<{ key: string; albumId: string } | null>(null);
  return async (bookingId, eventIds, setup) => {
    const key = choiceKey(bookingId, eventIds);
    if (last.current?.key === key) return last.current.albumId;
    const made = await mutate({
      send: () => createAlbum(bookingId, { sourceEventIds: eventIds, albumSize: albumSize(setup), maxPages: setup.maxPages }),
      invalidate: () => invalidateAlbumLists(bookingId),
      failure: "Failed to create album",
    });
    if (!made.ok) return null;
    if (made.value.reused_existing) toast("Reusing the existing photobook for this setup", "info");
    last.current = { key, albumId: made.value.album_id };
    return made.value.album_id;
  };
}
