#include "files/file_queries.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/args.hpp"
#include "files/posix_text.hpp"
#include "base/utf8.hpp"

namespace pelgo::files {
namespace {

// stat(2) with links followed; false (errno set) on failure.
bool query(const std::string& path, struct stat& st) {
  if (has_nul(path)) {
    errno = EINVAL;
    return false;
  }
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

FileEntry stat_file(const std::string& path) {
  if (has_nul(path)) throw CommandError(std::string(kNulPathText));
  struct stat st {};
  if (!query(path, st)) throw CommandError(system_error_text(errno));
  auto name = last_component(path);
  return {name && utf8::is_valid(*name) ? std::string(*name) : std::string(), path,
          static_cast<std::uint64_t>(st.st_size)};
}

bool path_exists(const std::string& path) {
  struct stat st {};
  return query(path, st);
}

std::vector<std::uint64_t> get_file_sizes(const std::vector<std::string>& paths) {
  std::vector<std::uint64_t> sizes;
  sizes.reserve(paths.size());
  for (const auto& path : paths) {
    struct stat st {};
    sizes.push_back(query(path, st) ? static_cast<std::uint64_t>(st.st_size) : 0);
  }
  return sizes;
}

}  // namespace pelgo::files
