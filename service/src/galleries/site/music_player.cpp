#include "galleries/site/music_player.hpp"

#include <cstdio>

#include "http/html.hpp"

namespace pelgo::service {
namespace {

std::string seconds_attribute(const char* name, const std::optional<double>& t) {
  if (!t) return {};
  char buf[48];
  std::snprintf(buf, sizeof buf, " %s=\"%.3f\"", name, *t);
  return buf;
}

}  // namespace

std::string music_player_html(const SiteMusic& m) {
  return "<audio id=\"gallery-music\" preload=\"auto\" src=\"" + escape_html(m.src) + "\"" +
         seconds_attribute("data-start", m.start_seconds) + seconds_attribute("data-end", m.end_seconds) +
         "></audio><button type=\"button\" id=\"music-toggle\" aria-pressed=\"false\">Play music</button>";
}

std::string music_origin(const SiteMusic& m) {
  if (m.src.rfind("http://", 0) != 0 && m.src.rfind("https://", 0) != 0) return {};
  const auto host = m.src.find("//") + 2;
  return m.src.substr(0, m.src.find_first_of("/?#", host));
}

const char* const kMusicPlayerScript = R"JS(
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
  a.addEventListener("loadedmetadata", () => { if (a.currentTime < start) a.currentTime = start; });
  a.addEventListener("timeupdate", () => { if (end !== null && a.currentTime >= end) a.currentTime = start; });
  a.addEventListener("ended", () => { if (wanted) play().catch(() => {}); });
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
)JS";

}  // namespace pelgo::service
