// Persistent key-value store over the host's "pelgo-data.json", plus guarded web storage.
// Keys come only from the registry in `keys.ts`.
import { store } from "../host";
import type { StorageKey, StoreKey, StorePrefix } from "./keys";

export async function storeGet<T>(key: StoreKey<T>): Promise<T | null> {
  return ((await store.get(key.name)) as T | null) ?? null;
}

export async function storeSet<T>(key: StoreKey<T>, value: T): Promise<void> {
  await store.set(key.name, value);
}

export async function storeDelete(key: StoreKey<unknown>): Promise<void> {
  await store.delete(key.name);
}

export async function storeKeysWithPrefix(prefix: StorePrefix): Promise<string[]> {
  return (await store.keys()).filter((k) => k.startsWith(prefix.name));
}

function area(key: StorageKey): Storage {
  return key.area === "session" ? window.sessionStorage : window.localStorage;
}

// Storage can throw (quota, disabled storage); a failure reads as absent and a failed write is ignored.
export function localGet(key: StorageKey): string | null {
  try {
    return area(key).getItem(key.name);
  } catch {
    return null;
  }
}

export function localSet(key: StorageKey, value: string): void {
  try {
    area(key).setItem(key.name, value);
  } catch {
    /* ignored by design */
  }
}

export function localRemove(key: StorageKey): void {
  try {
    area(key).removeItem(key.name);
  } catch {
    /* ignored by design */
  }
}
