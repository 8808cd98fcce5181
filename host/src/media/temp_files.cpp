/*
 * Helpers for exporting: they prepare the folder, derive a base name, read the clock and write the
 * bytes. A folder that cannot be made throws, but a failed write is only reported in the return
 * value, so callers have to look at it.
 */
#include "media/temp_files.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/args.hpp"
#include "app/paths.hpp"
#include "app/utf8.hpp"

namespace pelgo::media {

std::filesystem::path ensure_export_dir() {
  const auto dir = paths::temp_dir() / "pelgo_uploads";
  std::error_code ec;
  // A folder that already exists is not an error, so repeated calls succeed.
  std::filesystem::create_directories(dir, ec);
  if (ec) throw CommandError("Failed to create temp dir: " + ec.message());
  return dir;
}

std::string file_stem(const std::string& file_path) {
  const std::filesystem::path p(file_path);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return "img";
  // Only the last extension goes: "a.tar.gz" gives "a.tar", and ".profile" stays whole.
  const std::string stem = p.stem().string();
  if (stem.empty() || !utf8::is_valid(stem)) return "img";
  return stem;
}

std::uint64_t now_millis() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0 : std::uint64_t(ms);
}

std::string write_whole_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Opening with "wb" empties an existing file at once, so its old content is lost even if a later
  // write fails.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) return std::strerror(errno);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return std::strerror(errno);
  // Flushing brings out errors such as a full disk while they can still be returned; the closing
  // deleter's result is discarded.
  if (std::fflush(f.get()) != 0) return std::strerror(errno);
  return {};
}

}  // namespace pelgo::media
