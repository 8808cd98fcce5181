// A searchable list to choose one record from, with the loading, error and empty states.
import { useMemo, useState } from "react";
import { EmptyState, ErrorState, LoadingState } from "../../components/states";

export interface PickItem {
  id: string;
  label: string;
  detail?: string;
}

/** Enough to find one by typing; more are reached through the search. */
const SHOWN = 100;

export function PickList({
  items,
  loading,
  error,
  failure,
  empty,
  label,
  onPick,
  onRetry,
}: {
  items: PickItem[] | undefined;
  loading: boolean;
  error: Error | null;
  /** Shown instead of the error's own text. */
  failure: string;
  empty: string;
  label: string;
  onPick: (id: string) => void;
  onRetry: () => void;
}) {
  const [query, setQuery] = useState("");
  const found = useMemo(() => {
    const q = query.trim().toLowerCase();
    return (items ?? []).filter((i) => q === "" || `${i.label} ${i.detail ?? ""}`.toLowerCase().includes(q));
  }, [items, query]);
  if (loading) return <LoadingState />;
  if (error && !items) return <ErrorState error={failure} onRetry={onRetry} />;
  if (!items || items.length === 0) return <EmptyState title={empty} />;
  return (
    <div className="pick-list">
      <input type="search" aria-label={`Search ${label.toLowerCase()}`} placeholder="Search" value={query} onChange={(e) => setQuery(e.target.value)} />
      <ul aria-label={label}>
        {found.slice(0, SHOWN).map((i) => (
          <li key={i.id}>
            <button type="button" className="pick-item" onClick={() => onPick(i.id)}>
              <span>{i.label}</span>
              {i.detail && <span className="muted small">{i.detail}</span>}
            </button>
          </li>
        ))}
      </ul>
      {found.length === 0 && <p className="muted small">No matches</p>}
    </div>
  );
}
