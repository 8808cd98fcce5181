// Data from the service for a screen: cached data at once, then a silent refresh.
import { useCallback, useEffect, useRef, useState } from "react";
import { dataCache, type ResponseCache } from "../cache";

export interface ServiceData<T> {
  /** The latest data: cached, then refreshed; undefined until the first answer. */
  data: T | undefined;
  /** True while loading with nothing to show yet. */
  loading: boolean;
  /** True while a refresh runs behind data already shown. */
  refreshing: boolean;
  /** The last load's failure; cleared by the next success. */
  error: Error | null;
  /** Loads again now. */
  reload: () => void;
}

const isAbort = (e: unknown) => e instanceof DOMException && e.name === "AbortError";

/**
 * Reads `key` through the response cache. Shows what the cache holds at once and refreshes
 * it; follows the cache, so data set by a mutation shows at once and an invalidation
 * loads again. An answer for an older key or an older load is dropped; unmounting walks
 * away from the load (and aborts it when nobody else waits). A null key loads nothing.
 */
export function useServiceData<T>(key: string | null, loader: (signal: AbortSignal) => Promise<T>, cache: ResponseCache = dataCache): ServiceData<T> {
  const [state, setState] = useState(() => ({
    key,
    data: key === null ? undefined : cache.peek<T>(key),
    pending: key !== null,
    error: null as Error | null,
  }));
  const loaderRef = useRef(loader);
  useEffect(() => {
    loaderRef.current = loader;
  });
  const [generation, setGeneration] = useState(0);
  const reload = useCallback(() => setGeneration((g) => g + 1), []);

  // A new key starts from what the cache holds for it.
  if (state.key !== key) {
    setState({ key, data: key === null ? undefined : cache.peek<T>(key), pending: key !== null, error: null });
  }

  useEffect(() => {
    if (key === null) return;
    const controller = new AbortController();
    let current = true;
    setState((s) => (s.key === key && !s.pending ? { ...s, pending: true } : s));
    cache
      .fetch(key, (signal) => loaderRef.current(signal), controller.signal)
      .then(
        (data) => {
          if (current) setState({ key, data, pending: false, error: null });
        },
        (e: unknown) => {
          if (!current || isAbort(e)) return;
          setState((s) => ({ ...s, pending: false, error: e instanceof Error ? e : new Error(String(e)) }));
        },
      );
    const stop = cache.subscribe((change) => {
      if (change.key !== key) return;
      if (change.kind === "drop") setGeneration((g) => g + 1);
      else setState((s) => (s.key === key ? { ...s, data: cache.peek<T>(key) } : s));
    });
    return () => {
      current = false;
      stop();
      controller.abort();
    };
  }, [key, cache, generation]);

  const hasData = state.data !== undefined;
  return {
    data: state.data,
    loading: state.pending && !hasData,
    refreshing: state.pending && hasData,
    error: state.error,
    reload,
  };
}
