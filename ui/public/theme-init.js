// Runs before the interface's bundle: the marks the first paint needs (theme, platform), and the
// start of the session read.
(function () {
  var t = null;
  try {
    t = window.localStorage.getItem("pelgo_theme");
  } catch (e) {
    t = null;
  }
  var prefersLight = false;
  try {
    prefersLight = window.matchMedia("(prefers-color-scheme: light)").matches;
  } catch (e) {
    prefersLight = false;
  }
  var dark = t === "dark" || (t === "system" && !prefersLight);
  document.documentElement.setAttribute("data-theme", dark ? "dark" : "light");
  // Whether tokens are stored decides the main window's first screen: the read starts here,
  // while the interface's code loads, and the interface takes its answer (readStartTokenRecord).
  try {
    if (window.__PELGO__) window.__pelgoStartTokens = window.__PELGO__.invoke("shell:store.get", { key: "auth_tokens" });
  } catch (e) {
    /* the interface reads them itself */
  }
  // On Linux the text uses the desktop's fonts (see styles.css).
  if (/Linux/.test(navigator.platform || "")) document.documentElement.setAttribute("data-platform", "linux");
})();
