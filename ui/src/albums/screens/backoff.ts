// The waits between status checks of a running album job: 800 ms, then ×1.5 (rounded), at most 2.5 s.
export const FIRST_WAIT_MS = 800;
export const MAX_WAIT_MS = 2_500;

export const nextWait = (previous: number): number => Math.min(MAX_WAIT_MS, Math.round(previous * 1.5));

/** Resolves after `ms`, or rejects with `onAbort()` as soon as the signal fires. */
export function wait(ms: number, signal: AbortSignal | undefined, onAbort: () => Error): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(onAbort());
    const stop = () => {
      clearTimeout(timer);
      reject(onAbort());
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener("abort", stop);
      resolve();
    }, ms);
    signal?.addEventListener("abort", stop, { once: true });
  });
}
