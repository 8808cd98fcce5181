// Persistent key-value store over the host's "pelgo-data.json", plus guarded local storage.
import { store } from "../host";

export async function storeGet<T = unknown>(key: string): Promise<T | null> {
  return ((await store.get(key)) as T | null) ?? null;
}

export async function storeSet(key: string, value: unknown): Promise<void> {
  await store.set(key, value);
}

export async function storeDelete(key: string): Promise<void> {
  await store.delete(key);
}

export async function storeKeysWithPrefix(prefix: string): Promise<string[]> {
  return (await store.keys()).filter((k) => k.startsWith(prefix));
}

// Storage can throw (quota, disabled storage); a failure reads as absent and a failed write is ignored.
export function localGet(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function localSet(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    /* ignored by design */
  }
}

export function localRemove(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    /* ignored by design */
  }
}
