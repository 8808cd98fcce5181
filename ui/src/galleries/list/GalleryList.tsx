// The Galleries section's front page: every booking's galleries, searched, filtered and sorted.
import { useMemo, useState } from "react";
import { EmptyState, ErrorState, LoadingState } from "../../components/states";
import { VirtualList } from "../../components/Virtual";
import { useDebounced } from "../../lib/useDebounced";
import { clearGalleryCaches, dataCache } from "../../service/cache";
import { localKeys } from "../../service/keys";
import { localGet, localSet } from "../../service/store";
import { useToast } from "../../lib/toast";
import {
  bookingCard,
  bookingChoices,
  clientChoices,
  filterGroups,
  filtersActive,
  galleryCount,
  isGallerySort,
  NO_FILTERS,
  sortGroups,
  statusCounts,
  summaryText,
  withClient,
  type GalleryFilters,
  type GallerySort,
} from "./arrange";
import { CARD_HEIGHT, GalleryCard } from "./GalleryCard";
import { listLoader } from "./load";
import { ListToolbar } from "./ListToolbar";
import { useGalleryList } from "./useGalleryList";
import "./galleryList.css";
import { markViewed, unviewedIds, useViewedIds } from "./viewed";

/** What the list keeps while a gallery is open, so that coming back finds it as it was. */
export interface ListState {
  search: string;
  filters: GalleryFilters;
}

export const INITIAL_LIST_STATE: ListState = { search: "", filters: NO_FILTERS };

export const SEARCH_DELAY_MS = 300;

function storedSort(): GallerySort {
  const v = localGet(localKeys.gallerySort);
  return isGallerySort(v) ? v : "default";
}

export interface GalleryListProps {
  /** "own" or a membership id. */
  workspace: string;
  state: ListState;
  onState: (s: ListState) => void;
  onOpen: (galleryId: string) => void;
  onNew: () => void;
  /** Opens the upload form that picks its own destination. */
  onUpload?: () => void;
}

export function GalleryList({ workspace, state, onState, onOpen, onNew, onUpload }: GalleryListProps) {
  const toast = useToast();
  const own = workspace === "own";
  const search = useDebounced(state.search.trim(), SEARCH_DELAY_MS);
  const list = useGalleryList(workspace, search);
  const seen = useViewedIds();
  const [sort, setSort] = useState(storedSort);
  const filters = useMemo<GalleryFilters>(() => (own ? state.filters : { ...state.filters, scope: "all" }), [own, state.filters]);
  const narrowed = search !== "" || filtersActive(filters);

  const shown = useMemo(() => sortGroups(filterGroups(list.groups, filters, search), sort).map(bookingCard), [list.groups, filters, search, sort]);
  const counts = useMemo(() => statusCounts(list.groups, { ...filters, status: "" }, search), [list.groups, filters, search]);
  const clients = useMemo(() => clientChoices(list.groups), [list.groups]);
  const bookings = useMemo(() => bookingChoices(list.groups, filters.client), [list.groups, filters.client]);
  const unviewed = useMemo(() => new Set(unviewedIds(list.groups, seen)), [list.groups, seen]);
  const count = galleryCount(shown.map((c) => c.group));

  const setFilters = (f: GalleryFilters) => onState({ ...state, filters: f });
  const chooseSort = (s: GallerySort) => {
    setSort(s);
    localSet(localKeys.gallerySort, s);
  };
  const refresh = async () => {
    clearGalleryCaches();
    const { key, load } = listLoader({ workspace, search });
    try {
      await dataCache.fetch(key, load);
      toast("Gallery refreshed", "success");
    } catch {
      /* the list shows its own error */
    }
  };
  const open = (id: string) => {
    void markViewed([id]);
    onOpen(id);
  };

  return (
    <div className="gallery-list">
      <header className="gallery-list-head">
        <div>
          <h1>Galleries</h1>
          <p className="muted small" aria-live="polite" data-testid="gallery-summary">
            {summaryText({ loading: list.busy, narrowed, count })}
          </p>
        </div>
        <div className="row">
          {unviewed.size > 0 && (
            <button type="button" className="btn ghost small" onClick={() => void markViewed([...unviewed])}>
              Mark all viewed
            </button>
          )}
          <button type="button" className="btn ghost" onClick={() => void refresh()}>
            Refresh
          </button>
          {onUpload && (
            <button type="button" className="btn ghost" onClick={onUpload}>
              Upload
            </button>
          )}
          <button type="button" className="btn primary" onClick={onNew}>
            New gallery
          </button>
        </div>
      </header>
      <ListToolbar
        search={state.search}
        onSearch={(t) => onState({ ...state, search: t })}
        sort={sort}
        onSort={chooseSort}
        filters={filters}
        onFilters={setFilters}
        onClient={(c) => setFilters(withClient(filters, c, list.groups))}
        clients={clients}
        bookings={bookings}
        counts={counts}
        showScope={own}
      />
      {list.loading ? (
        <LoadingState />
      ) : list.error && list.groups.length === 0 ? (
        <div className="empty" data-state="error">
          <strong>Failed to load</strong>
          <ErrorState error={list.error} onRetry={list.reload} />
        </div>
      ) : shown.length === 0 ? (
        <ListEmpty
          own={own}
          narrowed={narrowed}
          sharedOnly={search === "" && filters.scope === "shared" && !filtersActive({ ...filters, scope: "all" })}
          onClear={() => onState({ ...state, search: "", filters: NO_FILTERS })}
        />
      ) : (
        <VirtualList
          items={shown}
          rowHeight={CARD_HEIGHT}
          itemKey={(c) => c.group.booking.id}
          label="Galleries"
          renderItem={(c) => <GalleryCard card={c} unviewed={unviewed} onOpen={open} />}
        />
      )}
      {list.canLoadMore && (
        <div className="row end">
          <button type="button" className="btn ghost" onClick={list.loadMore}>
            Load more
          </button>
        </div>
      )}
    </div>
  );
}

/** Which empty page: only the shared bookings asked for (or another studio's list), a search or filter, or nothing yet. */
function ListEmpty({ own, narrowed, sharedOnly, onClear }: { own: boolean; narrowed: boolean; sharedOnly: boolean; onClear: () => void }) {
  if (sharedOnly || (!own && !narrowed)) {
    return (
      <EmptyState title="No shared galleries yet">
        <p className="muted">When a studio adds you to a booking, its galleries show up here.</p>
      </EmptyState>
    );
  }
  if (narrowed) {
    return (
      <EmptyState title="No matching galleries">
        <p className="muted">Try adjusting your search or filters.</p>
        <button type="button" className="btn ghost small" onClick={onClear}>
          Clear filters
        </button>
      </EmptyState>
    );
  }
  return (
    <EmptyState title="No galleries yet">
      <p className="muted">Create a gallery and add photos to get started.</p>
    </EmptyState>
  );
}
