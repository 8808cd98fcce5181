// Coalesces many calls into one per animation frame, so a burst of progress events causes
// one screen update.

export function perFrame(run: () => void): { schedule(): void; cancel(): void } {
  let pending: number | null = null;
  const request = (cb: () => void): number => (typeof requestAnimationFrame === "function" ? requestAnimationFrame(cb) : window.setTimeout(cb, 16));
  const release = (handle: number) => (typeof cancelAnimationFrame === "function" ? cancelAnimationFrame(handle) : window.clearTimeout(handle));
  return {
    schedule() {
      pending ??= request(() => {
        pending = null;
        run();
      });
    },
    cancel() {
      if (pending !== null) release(pending);
      pending = null;
    },
  };
}
