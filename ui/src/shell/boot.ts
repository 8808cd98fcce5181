// Window-wide behaviour set up before React renders.

/** Suppresses the web view's context menu except where text is edited or a view asks for it. */
export function installContextMenuGuard(): void {
  document.addEventListener("contextmenu", (e) => {
    const el = e.target instanceof Element ? e.target : null;
    if (!el) return e.preventDefault();
    if (el.closest("input, textarea, [contenteditable=''], [contenteditable='true'], [data-native-context-menu]")) return;
    e.preventDefault();
  });
}

/** `data-window-active` follows the window's focus for styles that dim inactive windows. */
export function trackWindowFocus(): void {
  const set = (active: boolean) => document.documentElement.setAttribute("data-window-active", String(active));
  set(document.hasFocus());
  window.addEventListener("focus", () => set(true));
  window.addEventListener("blur", () => set(false));
}
