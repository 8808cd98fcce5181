// A component whose code loads on first use, as with React's lazy(), that renders at once,
// without passing through its Suspense fallback, when its code has already loaded (preload()).
// Start-up preloads the signed-in shell and the Dashboard this way, so that the first render
// draws them in one go instead of a fallback first.
import { lazy, type ComponentType } from "react";

export interface Preloadable<P> {
  Component: ComponentType<P>;
  preload: () => Promise<void>;
}

export function preloadable<P extends object>(load: () => Promise<{ default: ComponentType<P> }>, onLoad?: () => void): Preloadable<P> {
  let loaded: ComponentType<P> | null = null;
  let pending: Promise<{ default: ComponentType<P> }> | null = null;
  const get = () =>
    (pending ??= load().then(
      (module) => {
        loaded = module.default;
        onLoad?.();
        return module;
      },
      (e: unknown) => {
        pending = null; // a later render tries again
        throw e;
      },
    ));
  const Lazy = lazy(get);
  function Component(props: P) {
    const Loaded = loaded;
    return Loaded ? <Loaded {...props} /> : <Lazy {...props} />;
  }
  return { Component, preload: () => get().then(() => undefined) };
}
