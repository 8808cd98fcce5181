/*
 * Decides whether an upload may start, from its size and the free space of the data directory.
 * Nothing is reserved: a check that passes holds only for that moment, so long uploads ask again
 * for each chunk.
 */
#include "objects/upload_limits.hpp"

#include <sys/statvfs.h>

#include <charconv>
#include <string>

#include "objects/storage_errors.hpp"

namespace pelgo::service {

// A malformed length also gives nullopt, not an error.
std::optional<std::uint64_t> declared_length(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return std::nullopt;
  const std::string v = req.get_header_value("Content-Length");
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

void require_within(std::uint64_t size, std::uint64_t max) {
  if (size > max)
    throw StorageError(
        413, "EntityTooLarge",
        "Your proposed upload exceeds the maximum allowed size of " + std::to_string(max) + " bytes");
}

void require_free_space(const Options& options, std::uint64_t bytes) {
  struct statvfs fs {};
  if (::statvfs(options.data_dir.c_str(), &fs) != 0)
    throw StorageError(507, "InsufficientStorage", "The free disk space could not be determined");
  const std::uint64_t free_bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  // The first comparison keeps the unsigned subtraction from wrapping. With 100 bytes free and a
  // reserve of 20, a request for 80 passes, 81 is refused, and 150 never reaches the subtraction.
  if (bytes > free_bytes || free_bytes - bytes < options.min_free_disk_bytes)
    throw StorageError(507, "InsufficientStorage",
                       "Not enough free disk space to store " + std::to_string(bytes) + " more bytes");
}

void admit_body(const Options& options, const httplib::Request& req, std::uint64_t max) {
  // An undeclared length counts as 0, so only the reserve is tested and the reader of the body
  // must count bytes itself.
  const std::uint64_t length = declared_length(req).value_or(0);
  require_within(length, max);
  require_free_space(options, length);
}

}  // namespace pelgo::service
