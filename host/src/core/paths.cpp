/*
 * Derives the per-user folders from environment variables with fixed fallbacks, and remembers
 * where the running program's file is. The folder functions only compute paths and create nothing.
 */
#include "core/paths.hpp"

#include <cstdlib>
#include <string>

#include "core/config.hpp"

namespace pelgo::paths {
namespace {

std::filesystem::path home() {
  const char* h = std::getenv("HOME");
  return (h && *h) ? std::filesystem::path(h) : std::filesystem::temp_directory_path();
}

// With HOME=/home/u and XDG_CACHE_HOME unset or relative, the cache folder is
// /home/u/.cache/com.pelgo.desktop.
std::filesystem::path xdg(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  // The XDG rules ignore relative values.
  std::filesystem::path base = (v && *v == '/') ? std::filesystem::path(v) : home() / fallback;
  return base / config::kIdentifier;
}

}  // namespace

std::filesystem::path data_dir() { return xdg("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path cache_dir() { return xdg("XDG_CACHE_HOME", ".cache"); }
std::filesystem::path config_dir() { return xdg("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path temp_dir() {
  const char* t = std::getenv("TMPDIR");
  return (t && *t) ? std::filesystem::path(t) : std::filesystem::path("/tmp");
}

const std::filesystem::path& program_file() {
  // The static is initialised once, so a failed first lookup leaves the path empty for the rest of
  // the run.
  static const std::filesystem::path file = [] {
    std::error_code ec;
    auto resolved = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : resolved;
  }();
  return file;
}

}  // namespace pelgo::paths
