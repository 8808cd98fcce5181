// The Galleries badge: new galleries not opened yet, from the workspace's whole list.
import { useCallback, useEffect, useMemo } from "react";
import { GALLERIES_RELOAD_EVENT } from "../../shell/notifications/controller";
import { useGalleryList } from "./useGalleryList";
import { reloadGalleries } from "./load";
import { markViewed, unviewedIds, useViewedIds } from "./viewed";

/**
 * Reads the list the Galleries section shows first (so that opening it is instant) and
 * reloads the galleries whenever the client acted on one or a cover was set.
 */
export function useGalleryBadge(workspace: string | null): { count: number; markAllViewed: () => void } {
  const list = useGalleryList(workspace, "");
  const seen = useViewedIds();
  const ids = useMemo(() => unviewedIds(list.groups, seen), [list.groups, seen]);
  useEffect(() => {
    window.addEventListener(GALLERIES_RELOAD_EVENT, reloadGalleries);
    return () => window.removeEventListener(GALLERIES_RELOAD_EVENT, reloadGalleries);
  }, []);
  const markAllViewed = useCallback(() => void markViewed(ids), [ids]);
  return { count: ids.length, markAllViewed };
}
