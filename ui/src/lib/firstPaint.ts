// The main window paints its first screen before it starts the work that screen does not need:
// background lists, the notification stream, the update check, the upload queue. The web view
// paints in software, where a frame costs tens of milliseconds, and each answer that lands
// before the first paint re-renders and pushes that paint back.
import { useEffect, useState } from "react";

// What counts as a first screen: a screen mark, or the signed-in shell.
const FIRST_SCREEN = "[data-screen], .app";

let waiting: Promise<void> | null = null;
let painted = true;

/**
 * Holds background work until a first screen has been painted (two animation frames after it
 * appears), or until `limitMs` have passed. The main window calls it once, before its first
 * render; elsewhere nothing is held.
 */
export function holdUntilFirstPaint(limitMs = 3000): void {
  painted = false;
  waiting = new Promise((resolve) => {
    const release = () => {
      if (painted) return;
      painted = true;
      resolve();
    };
    const afterPaint = () => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(release, 0)));
    const watch = new MutationObserver(() => {
      if (!document.querySelector(FIRST_SCREEN)) return;
      watch.disconnect();
      afterPaint();
    });
    watch.observe(document.documentElement, { childList: true, subtree: true });
    setTimeout(() => {
      watch.disconnect();
      release();
    }, limitMs);
  });
}

/** Resolves once the first screen has been painted (at once when nothing is held). */
export function afterFirstPaint(): Promise<void> {
  return painted || !waiting ? Promise.resolve() : waiting;
}

/** Whether the first screen has been painted; re-renders when it has. */
export function useFirstPaintDone(): boolean {
  const [done, setDone] = useState(painted);
  useEffect(() => {
    if (done) return;
    let live = true;
    void afterFirstPaint().then(() => {
      if (live) setDone(true);
    });
    return () => {
      live = false;
    };
  }, [done]);
  return done;
}
