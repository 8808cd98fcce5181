/*
 * Builds the markup of the music control and works out which outside origin a track is loaded
 * from. The start and end times are written as data attributes in seconds with three decimals, and
 * an unset time leaves no attribute at all.
 */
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
  // The search begins after the scheme's two slashes, which would otherwise end the origin at
  // once. With no later slash, ? or #, the whole string is the origin.
  const auto host = m.src.find("//") + 2;
  return m.src.substr(0, m.src.find_first_of("/?#", host));
}

}  // namespace pelgo::service
