// What the galleries tests share: a signed-in fake host, the local service, list answers and a
// deferred answer to hold a request until the test lets it go.
import type { GalleryGroup, GalleryListEntry } from "../../src/galleries/types";
import { dataCache } from "../../src/service/cache";
import type { FakeHost } from "../support/fakeHost";
import { signInAgainst, type Answer, type LocalService } from "../support/localService";

export function signIn(service: LocalService): FakeHost {
  const host = signInAgainst(service);
  localStorage.clear();
  dataCache.clear();
  return host;
}

export const entry = (id: string, extra: Partial<GalleryListEntry> = {}): GalleryListEntry => ({ id, name: `Gallery ${id}`, status: "ready", ...extra });

export const group = (id: string, events: GalleryListEntry[], booking: Partial<GalleryGroup["booking"]> = {}): GalleryGroup => ({
  booking: { id, name: `Booking ${id}`, ...booking },
  events,
});

export const page = (items: GalleryGroup[], hasMore: boolean, total = 0): Answer => ({ status: 200, body: { items, total, has_more: hasMore } });

export function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

/** The gallery list path of one page, as the interface asks for it. */
export const listPath = (skip: number, q?: string) => `GET /selections?${q ? `q=${encodeURIComponent(q)}&` : ""}limit=20&skip=${skip}`;

/** jsdom lays nothing out: virtual scrollers get the height of a tall window while a file's tests run. */
export function tallScrollers(): { restore: () => void } {
  const real = Object.getOwnPropertyDescriptor(Element.prototype, "clientHeight");
  Object.defineProperty(Element.prototype, "clientHeight", {
    configurable: true,
    get(this: Element) {
      return this.classList.contains("virtual-scroller") ? 4000 : ((real?.get?.call(this) as number | undefined) ?? 0);
    },
  });
  return { restore: () => real && Object.defineProperty(Element.prototype, "clientHeight", real) };
}
