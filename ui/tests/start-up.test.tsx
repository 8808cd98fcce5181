// Start-up: background work in the main window waits for its first screen to be painted, the
// splash only shows when the start takes long, and preloaded screens render without a fallback.
import { act, render, screen } from "@testing-library/react";
import { Suspense } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { preloadable } from "../src/shell/preloadable";
import { Splash } from "../src/shell/Splash";

async function freshModule() {
  vi.resetModules();
  return import("../src/lib/firstPaint");
}

async function settled(p: Promise<void>): Promise<boolean> {
  let done = false;
  void p.then(() => (done = true));
  await act(async () => {
    await Promise.resolve();
  });
  return done;
}

describe("first paint hold", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "requestAnimationFrame"] }));
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = "";
  });

  it("holds nothing in a window that did not ask for it", async () => {
    const { afterFirstPaint } = await freshModule();
    expect(await settled(afterFirstPaint())).toBe(true);
  });

  it("releases two frames after a screen appears, not before", async () => {
    const { afterFirstPaint, holdUntilFirstPaint } = await freshModule();
    holdUntilFirstPaint();
    const waiting = afterFirstPaint();
    await vi.advanceTimersByTimeAsync(100);
    expect(await settled(waiting)).toBe(false);

    const mark = document.createElement("div");
    mark.dataset.screen = "dashboard";
    document.body.append(mark);
    await act(async () => {
      await Promise.resolve(); // the mutation observer
    });
    expect(await settled(waiting)).toBe(false);
    await vi.advanceTimersByTimeAsync(40); // two frames, then the task after them
    expect(await settled(waiting)).toBe(true);
    expect(await settled(afterFirstPaint())).toBe(true);
  });

  it("releases after the limit when no screen ever appears", async () => {
    const { afterFirstPaint, holdUntilFirstPaint } = await freshModule();
    holdUntilFirstPaint(500);
    await vi.advanceTimersByTimeAsync(499);
    expect(await settled(afterFirstPaint())).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await settled(afterFirstPaint())).toBe(true);
  });
});

describe("Splash", () => {
  afterEach(() => vi.useRealTimers());

  it("shows at once by default, and only after the delay when given one", () => {
    vi.useFakeTimers();
    const { unmount } = render(<Splash />);
    expect(screen.getByTestId("splash")).toBeTruthy();
    unmount();
    render(<Splash delayMs={400} />);
    expect(screen.queryByTestId("splash")).toBeNull();
    act(() => {
      vi.advanceTimersByTime(399);
    });
    expect(screen.queryByTestId("splash")).toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(screen.getByTestId("splash")).toBeTruthy();
  });
});

describe("preloadable", () => {
  const Hello = ({ name }: { name: string }) => <p>hello {name}</p>;

  it("renders a preloaded component at once, without its fallback", async () => {
    const onLoad = vi.fn();
    const screenCode = preloadable(() => Promise.resolve({ default: Hello }), onLoad);
    await screenCode.preload();
    expect(onLoad).toHaveBeenCalledTimes(1);
    render(
      <Suspense fallback={<p>waiting</p>}>
        <screenCode.Component name="Ada" />
      </Suspense>,
    );
    expect(screen.getByText("hello Ada")).toBeTruthy();
    expect(screen.queryByText("waiting")).toBeNull();
  });

  it("otherwise shows the fallback until the code arrives, and a failed load is tried again", async () => {
    let attempts = 0;
    const screenCode = preloadable<{ name: string }>(() => {
      attempts += 1;
      return attempts === 1 ? Promise.reject(new Error("offline")) : Promise.resolve({ default: Hello });
    });
    await expect(screenCode.preload()).rejects.toThrow("offline");
    render(
      <Suspense fallback={<p>waiting</p>}>
        <screenCode.Component name="Obi" />
      </Suspense>,
    );
    expect(screen.getByText("waiting")).toBeTruthy();
    expect(await screen.findByText("hello Obi")).toBeTruthy();
    expect(attempts).toBe(2);
  });
});
