(() => {
  const a = document.getElementById("gallery-music");
  const button = document.getElementById("music-toggle");
  if (!a || !button) return;
  const start = Number(a.dataset.start || 0);
  const end = a.dataset.end ? Number(a.dataset.end) : null;
  let wanted = true;
  const gestures = ["pointerdown", "keydown", "touchstart"];
  const show = () => {
    button.setAttribute("aria-pressed", String(!a.paused));
    button.textContent = a.paused ? "Play music" : "Pause music";
  };
  const play = () => {
    if (a.ended || a.currentTime < start || (end !== null && a.currentTime >= end)) a.currentTime = start;
    return a.play();
  };
  const onGesture = (e) => {
    if (e.target === button) return;
    stopWaiting();
    if (wanted && a.paused) play().catch(() => {});
  };
  const stopWaiting = () => gestures.forEach((g) => document.removeEventListener(g, onGesture, true));
  a.addEventListener("loadedmetadata", () => {
    if (a.currentTime < start) a.currentTime = start;
  });
  a.addEventListener("timeupdate", () => {
    if (end !== null && a.currentTime >= end) a.currentTime = start;
  });
  a.addEventListener("ended", () => {
    if (wanted) play().catch(() => {});
  });
  a.addEventListener("play", show);
  a.addEventListener("pause", show);
  button.addEventListener("click", () => {
    stopWaiting();
    wanted = a.paused;
    if (wanted) play().catch(() => {});
    else a.pause();
  });
  play().catch(() => gestures.forEach((g) => document.addEventListener(g, onGesture, true)));
  show();
})();
