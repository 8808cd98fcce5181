// Creating a gallery: a collection in a booking, or a standalone one with a booking of its own.
// A created gallery is remembered for the list until the service lists it, and opens at once.
import { useCallback } from "react";
import { dataCache, cacheKeys, invalidateBooking } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { createCollection, createStandaloneCollection, type NewCollection } from "../../service/endpoints/galleries";
import { useToast } from "../../lib/toast";
import { rememberCreated } from "../list/created";
import { reloadGalleries } from "../list/load";
import type { CreatedGallery } from "../types";

export interface TargetBooking {
  id: string;
  name?: string;
  code?: string;
  clientName?: string;
}

export interface CreateActions {
  /** A new collection in `booking`; null when it was refused or could not be made. */
  inBooking: (booking: TargetBooking | null, c: NewCollection) => Promise<CreatedGallery | null>;
  /** A gallery whose booking the service makes for it, for the client when one is chosen. */
  standalone: (title: string, client: { id: string; name?: string } | null) => Promise<CreatedGallery | null>;
}

export function useCreateGallery(workspace: string): CreateActions {
  const mutate = useMutation();
  const toast = useToast();

  const done = useCallback(
    (g: Omit<CreatedGallery, "workspace" | "createdAt">): CreatedGallery | null => {
      if (g.id === "") {
        toast("Gallery created but no id returned", "error");
        return null;
      }
      const created = { ...g, workspace, createdAt: new Date().toISOString() };
      rememberCreated(created);
      reloadGalleries();
      toast(`"${g.name}" gallery created`, "success");
      return created;
    },
    [toast, workspace],
  );

  const inBooking = useCallback<CreateActions["inBooking"]>(
    async (booking, c) => {
      const title = c.title.trim();
      if (title === "") {
        toast("Enter a collection name", "error");
        return null;
      }
      if (!booking) {
        toast("Select a booking first", "error");
        return null;
      }
      const r = await mutate({
        send: () => createCollection(booking.id, { ...c, title }),
        invalidate: () => {
          invalidateBooking(booking.id);
          dataCache.invalidate(cacheKeys.galleryCollections(booking.id));
        },
        failure: "Failed to create gallery",
      });
      if (!r.ok) return null;
      return done({
        id: r.value.id,
        name: r.value.title?.trim() || title,
        bookingId: booking.id,
        bookingName: booking.name,
        bookingCode: booking.code,
        clientName: booking.clientName,
      });
    },
    [mutate, toast, done],
  );

  const standalone = useCallback<CreateActions["standalone"]>(
    async (rawTitle, client) => {
      const title = rawTitle.trim();
      if (title === "") {
        toast("Enter a collection name", "error");
        return null;
      }
      const r = await mutate({
        send: () => createStandaloneCollection(client ? { title, clientId: client.id } : { title }),
        invalidate: () => invalidateBooking(),
        failure: "Failed to create gallery",
      });
      if (!r.ok) return null;
      const name = r.value.eventTitle.trim() || title;
      return done({ id: r.value.eventId, name, bookingId: r.value.bookingId, bookingName: name, clientName: client?.name });
    },
    [mutate, toast, done],
  );

  return { inBooking, standalone };
}
