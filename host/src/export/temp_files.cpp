#include "export/temp_files.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "core/args.hpp"
#include "core/export_folder.hpp"
#include "base/utf8.hpp"

namespace pelgo::media {

std::filesystem::path ensure_export_dir() {
  try {
    return export_folder::path();
  } catch (const std::runtime_error& e) {
    throw CommandError(std::string("Failed to create temp dir: ") + e.what());
  }
}

std::string file_stem(const std::string& file_path) {
  const std::filesystem::path p(file_path);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return "img";
  const std::string stem = p.stem().string();
  if (stem.empty() || !utf8::is_valid(stem)) return "img";
  return stem;
}

std::uint64_t unique_millis() {
  static std::atomic<std::uint64_t> last{0};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::uint64_t now = ms < 0 ? 0 : std::uint64_t(ms);
  std::uint64_t prev = last.load();
  while (!last.compare_exchange_weak(prev, std::max(now, prev + 1))) {
  }
  return std::max(now, prev + 1);
}

}  // namespace pelgo::media
