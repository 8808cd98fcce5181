// Changes that show at once and are undone when the service refuses them.
import { useCallback } from "react";
import { useToast } from "../../lib/toast";
import { dataCache, type ResponseCache } from "../cache";
import { serviceMessage } from "../errors";

export interface MutationSpec<T, R> {
  /** The cached data the change shows in at once (read by `useServiceData` on this key). */
  key?: string;
  cache?: ResponseCache;
  /** The screen's data after the change; runs on what the cache holds now. */
  optimistic?: (current: T | undefined) => T;
  /** The request that makes the change. */
  send: () => Promise<R>;
  /** The invalidation rules to run once the service accepted the change. */
  invalidate?: () => void;
  /** The toast when the refusal carries no message of the service's. */
  failure: string;
}

export type MutationResult<R> = { ok: true; value: R } | { ok: false; error: unknown };

/**
 * Applies `optimistic` to the cached data, sends the change, and either runs the
 * invalidation rules or puts the earlier data back and shows `onFailure`'s text.
 */
export async function runMutation<T, R>(spec: MutationSpec<T, R>, onFailure: (text: string) => void): Promise<MutationResult<R>> {
  const cache = spec.cache ?? dataCache;
  const { key, optimistic } = spec;
  const before = key === undefined ? undefined : cache.get<T>(key);
  if (key !== undefined && optimistic) cache.set(key, optimistic(before?.data));
  try {
    const value = await spec.send();
    spec.invalidate?.();
    return { ok: true, value };
  } catch (error) {
    if (key !== undefined && optimistic) {
      if (before) cache.set(key, before.data);
      else cache.invalidate(key);
    }
    onFailure(serviceMessage(error) ?? spec.failure);
    return { ok: false, error };
  }
}

/** `runMutation` with the window's toast. */
export function useMutation(): <T, R>(spec: MutationSpec<T, R>) => Promise<MutationResult<R>> {
  const toast = useToast();
  return useCallback(<T, R>(spec: MutationSpec<T, R>) => runMutation(spec, (text) => toast(text, "error")), [toast]);
}
