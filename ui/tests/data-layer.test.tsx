import { act, cleanup, render, renderHook, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { ResponseCache, cacheKeys, clearResponseCaches, dataCache, invalidateBooking } from "../src/service/cache";
import { apiRequest, json } from "../src/service/api";
import { useMutation } from "../src/service/data/useMutation";
import { useServiceData } from "../src/service/data/useServiceData";
import { ToastHost } from "../src/shell/Toast";
import { signInAgainst, startLocalService, type LocalService } from "./support/localService";

afterEach(cleanup);

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => ((resolve = a), (reject = b)));
  return { promise, resolve, reject };
}

/** A loader whose answers the test hands out one by one, recording each call's signal. */
function scriptedLoader<T>() {
  const pending: { d: ReturnType<typeof deferred<T>>; signal: AbortSignal }[] = [];
  const loader = (signal: AbortSignal) => {
    const d = deferred<T>();
    pending.push({ d, signal });
    return d.promise;
  };
  return { loader, pending };
}

describe("useServiceData", () => {
  let cache: ResponseCache;
  beforeEach(() => {
    cache = new ResponseCache();
  });

  it("shows cached data at once and refreshes it silently", async () => {
    cache.set("k", "cached");
    const { loader, pending } = scriptedLoader<string>();
    const { result } = renderHook(() => useServiceData("k", loader, cache));
    expect(result.current).toMatchObject({ data: "cached", loading: false, refreshing: true, error: null });
    await act(async () => pending[0]?.d.resolve("fresh"));
    expect(result.current).toMatchObject({ data: "fresh", loading: false, refreshing: false });
    expect(cache.peek("k")).toBe("fresh");
  });

  it("drops the answer of a key it has moved away from", async () => {
    const { loader, pending } = scriptedLoader<string>();
    const { result, rerender } = renderHook(({ k }) => useServiceData(k, loader, cache), { initialProps: { k: "a" } });
    expect(result.current.loading).toBe(true);
    rerender({ k: "b" });
    expect(pending[0]?.signal.aborted).toBe(true);
    await act(async () => pending[1]?.d.resolve("answer for b"));
    await act(async () => pending[0]?.d.resolve("answer for a"));
    expect(result.current.data).toBe("answer for b");
    expect(cache.has("a")).toBe(false);
  });

  it("drops an answer that an invalidation overtook, and shows the next one", async () => {
    const { loader, pending } = scriptedLoader<string>();
    const { result } = renderHook(() => useServiceData(cacheKeys.bookingDetail("b1"), loader, dataCache));
    act(() => invalidateBooking("b1"));
    expect(pending).toHaveLength(2);
    await act(async () => pending[1]?.d.resolve("after the change"));
    await act(async () => pending[0]?.d.resolve("before the change"));
    expect(result.current.data).toBe("after the change");
    expect(dataCache.peek(cacheKeys.bookingDetail("b1"))).toBe("after the change");
    clearResponseCaches();
  });

  it("shows a failure, keeps the data it had, and clears the failure on a good reload", async () => {
    cache.set("k", "cached");
    const { loader, pending } = scriptedLoader<string>();
    const { result } = renderHook(() => useServiceData("k", loader, cache));
    await act(async () => pending[0]?.d.reject(new Error("Service unreachable")));
    expect(result.current).toMatchObject({ data: "cached", loading: false, refreshing: false });
    expect(result.current.error?.message).toBe("Service unreachable");
    act(() => result.current.reload());
    await act(async () => pending[1]?.d.resolve("fresh"));
    expect(result.current).toMatchObject({ data: "fresh", error: null });
  });

  it("loads again after an invalidation rule drops its key", async () => {
    const { loader, pending } = scriptedLoader<string[]>();
    const { result } = renderHook(() => useServiceData(cacheKeys.bookingsGroup("upcoming"), loader, dataCache));
    await act(async () => pending[0]?.d.resolve(["b1"]));
    expect(result.current.data).toEqual(["b1"]);
    act(() => invalidateBooking("b9"));
    expect(pending).toHaveLength(2);
    expect(result.current).toMatchObject({ data: ["b1"], refreshing: true });
    await act(async () => pending[1]?.d.resolve(["b1", "b9"]));
    expect(result.current.data).toEqual(["b1", "b9"]);
    clearResponseCaches();
  });

  it("shares one load between screens and aborts it only when the last one unmounts", async () => {
    const { loader, pending } = scriptedLoader<string>();
    const first = renderHook(() => useServiceData("k", loader, cache));
    const second = renderHook(() => useServiceData("k", loader, cache));
    expect(pending).toHaveLength(1);
    first.unmount();
    expect(pending[0]?.signal.aborted).toBe(false);
    second.unmount();
    expect(pending[0]?.signal.aborted).toBe(true);
    await act(async () => pending[0]?.d.resolve("late"));
    expect(cache.has("k")).toBe(false);
  });

  it("loads nothing for a null key", () => {
    const { loader, pending } = scriptedLoader<string>();
    const { result } = renderHook(() => useServiceData(null, loader, cache));
    expect(pending).toHaveLength(0);
    expect(result.current).toMatchObject({ data: undefined, loading: false, refreshing: false });
  });
});

describe("useMutation against the service", () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    signInAgainst(service);
    clearResponseCaches();
  });

  interface Booking {
    id: string;
    pinned: boolean;
  }
  const key = cacheKeys.bookingDetail("b1");
  const loadBooking = async (signal: AbortSignal) => json<Booking>(await apiRequest("/bookings/b1", { signal }));

  function PinToggle() {
    const { data } = useServiceData(key, loadBooking);
    const mutate = useMutation();
    if (!data) return <p>Loading</p>;
    return (
      <button
        onClick={() =>
          void mutate<Booking, Response>({
            key,
            optimistic: (b) => ({ ...(b ?? data), pinned: !data.pinned }),
            send: () => apiRequest("/bookings/b1/pin", { method: "POST" }),
            invalidate: () => invalidateBooking("b1"),
            failure: "Could not pin booking",
          })
        }
      >
        {data.pinned ? "Pinned" : "Not pinned"}
      </button>
    );
  }

  async function renderToggle() {
    service.routes.set("GET /bookings/b1", () => ({ status: 200, body: { id: "b1", pinned: false } }));
    render(
      <ToastHost>
        <PinToggle />
      </ToastHost>,
    );
    return screen.findByRole("button", { name: "Not pinned" });
  }

  it.each([
    ["the service's message", { status: 409, body: { message: "This booking is locked" } }, "This booking is locked"],
    ["the fixed text when the service says nothing", { status: 500 }, "Could not pin booking"],
  ])("a refused change shows at once, is undone, and toasts %s", async (_, refusal, toast) => {
    const gate = deferred<void>();
    const button = await renderToggle();
    service.routes.set("POST /bookings/b1/pin", async () => (await gate.promise, refusal));
    act(() => button.click());
    expect(button.textContent).toBe("Pinned");
    gate.resolve();
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe(toast));
    expect(button.textContent).toBe("Not pinned");
    expect(service.calls.filter((c) => c.path === "/bookings/b1")).toHaveLength(1);
  });

  it("an accepted change runs the invalidation rules, and the screen reloads what the service now holds", async () => {
    const button = await renderToggle();
    service.routes.set("POST /bookings/b1/pin", () => {
      service.routes.set("GET /bookings/b1", () => ({ status: 200, body: { id: "b1", pinned: true } }));
      return { status: 200, body: {} };
    });
    act(() => button.click());
    await waitFor(() => expect(service.calls.filter((c) => c.path === "/bookings/b1")).toHaveLength(2));
    await waitFor(() => expect(button.textContent).toBe("Pinned"));
    expect(screen.queryByRole("status")).toBeNull();
  });
});
