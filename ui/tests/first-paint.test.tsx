// Background work in the main window waits for its first screen to be painted; the splash only
// shows when the start takes long.
import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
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
      await Promise.resolve();  // the mutation observer
    });
    expect(await settled(waiting)).toBe(false);
    await vi.advanceTimersByTimeAsync(40);  // two frames, then the task after them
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
