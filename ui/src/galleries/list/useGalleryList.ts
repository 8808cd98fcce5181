// One gallery list for a screen: the kept list at once, the created galleries it lacks, "Load more".
import { useCallback, useMemo } from "react";
import { useServiceData } from "../../service/data/useServiceData";
import type { GalleryGroup } from "../types";
import { useCreatedGalleries } from "./created";
import { withCreated } from "./groups";
import { listLoader, loadMoreGalleries, type ListSource } from "./load";

export interface GalleryListView {
  groups: GalleryGroup[];
  /** Nothing to show yet. */
  loading: boolean;
  /** A reload or further pages are on their way. */
  busy: boolean;
  error: Error | null;
  /** Pages remain after the following pages stopped on a failure. */
  canLoadMore: boolean;
  loadMore: () => void;
  reload: () => void;
  key: string | null;
}

/** The list of a workspace ("own" or a membership id) for a search text; null loads nothing. */
export function useGalleryList(workspace: string | null, search: string): GalleryListView {
  const source = useMemo<ListSource | null>(() => (workspace === null ? null : { workspace, search: search.trim() }), [workspace, search]);
  const loader = useMemo(() => (source ? listLoader(source) : null), [source]);
  const list = useServiceData(loader?.key ?? null, async () => (loader ? loader.load() : Promise.reject(new Error("no list"))));
  const created = useCreatedGalleries(workspace ?? "");
  const groups = useMemo(() => withCreated(list.data?.groups ?? [], created), [list.data, created]);
  const loadMore = useCallback(() => {
    if (loader && source) loadMoreGalleries(loader.key, source);
  }, [loader, source]);
  const data = list.data;
  return {
    groups,
    loading: list.loading,
    busy: list.loading || list.refreshing || data?.following === true,
    error: list.error,
    canLoadMore: data !== undefined && data.hasMore && !data.following,
    loadMore,
    reload: list.reload,
    key: loader?.key ?? null,
  };
}
