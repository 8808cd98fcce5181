// Runs before the interface's bundle so the first paint already has the right theme.
(function () {
  var t = null;
  try { t = window.localStorage.getItem("pelgo_theme"); } catch (e) { t = null; }
  var prefersLight = false;
  try { prefersLight = window.matchMedia("(prefers-color-scheme: light)").matches; } catch (e) { prefersLight = false; }
  var dark = t === "dark" || (t === "system" && !prefersLight);
  document.documentElement.setAttribute("data-theme", dark ? "dark" : "light");
  // On Linux the text uses the desktop's fonts (see styles.css).
  if (/Linux/.test(navigator.platform || "")) document.documentElement.setAttribute("data-platform", "linux");
})();
