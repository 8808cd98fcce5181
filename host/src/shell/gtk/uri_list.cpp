/*
 * Converts between text/uri-list data and local paths, using GLib for splitting, escaping and
 * unescaping. Reading skips entries it cannot use, while writing throws on the first path it
 * cannot express.
 */
#include "shell/gtk/uri_list.hpp"

#include <glib.h>

#include <memory>
#include <stdexcept>

#include "base/utf8.hpp"

namespace pelgo::shell::gtk {
namespace {

struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GOwned = std::unique_ptr<gchar, GFreeDeleter>;

bool is_local_host(const gchar* host) {
  return !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0 ||
         g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

}  // namespace

std::vector<std::string> local_paths_from_uri_list(std::string_view list) {
  std::vector<std::string> out;
  const std::string text(list);  // GLib needs the terminating NUL
  std::unique_ptr<gchar*, decltype(&g_strfreev)> uris(g_uri_list_extract_uris(text.c_str()), g_strfreev);
  for (gchar** uri = uris.get(); uri && *uri; ++uri) {
    gchar* host_raw = nullptr;
    GOwned path(g_filename_from_uri(*uri, &host_raw, nullptr));
    GOwned host(host_raw);
    if (!path || !is_local_host(host.get())) continue;
    // Strips every trailing slash but leaves the root alone: "/home/a//" becomes "/home/a", and
    // "/" stays "/".
    std::string p = path.get();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    out.push_back(utf8::lossy(p));
  }
  return out;
}

std::string uri_list_from_paths(const std::vector<std::string>& paths) {
  std::string list;
  for (const auto& p : paths) {
    GOwned uri(g_filename_to_uri(p.c_str(), nullptr, nullptr));
    if (!uri) throw std::invalid_argument("'" + p + "' is not an absolute path");
    list += uri.get();
    list += "\r\n";
  }
  return list;
}

}  // namespace pelgo::shell::gtk
