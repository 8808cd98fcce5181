#include "files/temp_cleanup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>

#include "core/export_folder.hpp"
#include "base/unique_fd.hpp"
#include "files/posix_text.hpp"

namespace fs = std::filesystem;

namespace pelgo::files {
namespace {

const auto kProcessStart = std::chrono::system_clock::now();

// The folders of `canonical` below `root`, or nullopt when it is not `root` or inside it.
std::optional<std::vector<fs::path>> folders_below(const fs::path& root, const fs::path& canonical) {
  auto [r, c] = std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
  if (r != root.end()) return std::nullopt;
  return std::vector<fs::path>(c, canonical.end());
}

void remove_one(const std::string& text, const fs::path& root) {
  if (text.empty() || has_nul(text)) return;
  std::error_code ec;
  fs::path path = fs::absolute(text, ec);
  if (ec) return;
  fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return;
  fs::path folder = fs::canonical(path.parent_path(), ec);
  if (ec) return;
  auto below = folders_below(root, folder);
  if (!below) return;
  // Walk down from the root refusing links, so a folder swapped for a link after the check
  // cannot redirect the deletion; unlinkat without AT_REMOVEDIR leaves folders alone.
  UniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const auto& part : *below) {
    if (!dir) return;
    dir = UniqueFd(::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  }
  if (dir) ::unlinkat(dir.get(), name.c_str(), 0);
}

}  // namespace

fs::path export_temp_dir() {
  try {
    return export_folder::path();
  } catch (const std::runtime_error&) {
    return {};  // no usable folder holds no files of ours
  }
}

void cleanup_temp_files(const std::vector<std::string>& paths, const fs::path& temp_root) {
  std::error_code ec;
  fs::path root = fs::canonical(temp_root, ec);
  if (ec) return;
  for (const auto& path : paths) remove_one(path, root);
}

std::chrono::system_clock::time_point process_start_time() { return kProcessStart; }

std::size_t sweep_temp_files(const std::vector<std::string>& keep, const fs::path& temp_root,
                             std::chrono::system_clock::time_point written_before) {
  std::error_code ec;
  fs::path root = fs::canonical(temp_root, ec);
  if (ec) return 0;
  // Kept files are named by their place inside the folder, however the path was spelled.
  std::set<std::string> kept;
  for (const auto& text : keep) {
    if (text.empty() || has_nul(text)) continue;
    fs::path path = fs::absolute(text, ec);
    if (ec) continue;
    fs::path folder = fs::canonical(path.parent_path(), ec);
    if (!ec && folder == root) kept.insert(path.filename().string());
  }
  UniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return 0;
  std::size_t removed = 0;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    fs::file_status status = it->symlink_status(ec);
    if (ec || fs::is_directory(status) || kept.count(name) > 0) continue;
    // A link's own time: lstat, as for the status.
    struct stat st {};
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const auto written =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    if (written >= written_before) continue;
    if (::unlinkat(dir.get(), name.c_str(), 0) == 0) removed += 1;
  }
  return removed;
}

}  // namespace pelgo::files
