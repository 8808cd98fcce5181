// Loading a gallery list: the first page of 20 at once, then the following pages one after
// another in the background, each merged in by booking. A silent reload of a list already
// shown reads every page first and replaces the list once, so it never shrinks on screen.
import { cacheKeys, dataCache } from "../../service/cache";
import { listGalleries, listMembershipGalleries, type GalleryList } from "../../service/endpoints/galleries";
import type { GalleryGroup } from "../types";
import { forgetListed } from "./created";
import { mergeGroups, PAGE_SIZE, pagePlainList, type ListPage } from "./groups";

export interface GalleryListData {
  groups: GalleryGroup[];
  total: number;
  hasMore: boolean;
  /** Where the next page starts. */
  nextSkip: number;
  /** True while further pages are being read in the background. */
  following: boolean;
}

export interface ListSource {
  /** "own" or a membership id. */
  workspace: string;
  search: string;
}

/** Pages of one list. A service that answers the whole list at once is paged here, without asking again. */
function pager(source: ListSource): (skip: number) => Promise<ListPage> {
  const q = source.search.trim();
  let whole: GalleryGroup[] | null = null;
  return async (skip) => {
    if (whole) return pagePlainList(whole, q, skip);
    const query = { q: q || undefined, limit: PAGE_SIZE, skip };
    const answer: GalleryList = source.workspace === "own" ? await listGalleries(query) : await listMembershipGalleries(source.workspace, query);
    if (Array.isArray(answer)) {
      whole = answer;
      return pagePlainList(whole, q, skip);
    }
    // A page without groups ends the list even when the service says there is more.
    return { groups: answer.items, total: answer.total, hasMore: answer.has_more && answer.items.length > 0 };
  };
}

function add(data: GalleryListData | null, page: ListPage, skip: number): GalleryListData {
  forgetListed(page.groups);
  return {
    groups: data ? mergeGroups(data.groups, page.groups) : mergeGroups([], page.groups),
    total: page.total,
    hasMore: page.hasMore,
    nextSkip: skip + PAGE_SIZE,
    following: page.hasMore,
  };
}

/** The newest load of each list; a background page of an older load is dropped. */
const latest = new Map<string, number>();
let loads = 0;

async function follow(key: string, token: number, next: (skip: number) => Promise<ListPage>, from: GalleryListData): Promise<void> {
  let data = from;
  const current = () => latest.get(key) === token && dataCache.has(key);
  while (data.hasMore) {
    let page: ListPage;
    try {
      page = await next(data.nextSkip);
    } catch (e) {
      console.warn("[galleries] a following page failed", e);
      if (current()) dataCache.set(key, { ...data, following: false });
      return;
    }
    if (!current()) return;
    data = add(data, page, data.nextSkip);
    dataCache.set(key, data);
  }
}

/** Starts the following pages once the first has been stored under the key. */
function followLater(key: string, token: number, next: (skip: number) => Promise<ListPage>, from: GalleryListData): void {
  setTimeout(() => void follow(key, token, next, from), 0);
}

/** The loader of `useServiceData` for the list kept under `key`. */
export function galleryListLoader(key: string, source: ListSource): () => Promise<GalleryListData> {
  return async () => {
    const token = ++loads;
    latest.set(key, token);
    const next = pager(source);
    let data = add(null, await next(0), 0);
    if (dataCache.peek(key) === undefined) {
      if (data.hasMore) followLater(key, token, next, data);
      return data;
    }
    while (data.hasMore) data = add(data, await next(data.nextSkip), data.nextSkip);
    return data;
  };
}

/** "Load more" after the following pages stopped on a failure. */
export function loadMoreGalleries(key: string, source: ListSource): void {
  const data = dataCache.peek<GalleryListData>(key);
  if (!data?.hasMore || data.following) return;
  const token = ++loads;
  latest.set(key, token);
  dataCache.set(key, { ...data, following: true });
  void follow(key, token, pager(source), data);
}

/** The lists loaded in this window, so that a reload can bring each up to date. */
const sources = new Map<string, ListSource>();

/** The loader for one list, remembered for `reloadGalleries`. */
export function listLoader(source: ListSource): { key: string; load: () => Promise<GalleryListData> } {
  const key = cacheKeys.galleryList(source.workspace, source.search);
  sources.set(key, source);
  return { key, load: galleryListLoader(key, source) };
}

/**
 * After the client acted on a gallery or a cover was set: every kept list reloads silently
 * (what is shown stays until the new list replaces it). The open gallery reloads itself.
 */
export function reloadGalleries(): void {
  for (const [key, source] of sources) {
    if (dataCache.has(key)) void dataCache.fetch(key, galleryListLoader(key, source)).catch(() => {});
  }
}
