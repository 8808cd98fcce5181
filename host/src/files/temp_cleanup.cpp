#include "files/temp_cleanup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "app/export_folder.hpp"
#include "app/unique_fd.hpp"
#include "files/posix_text.hpp"

namespace fs = std::filesystem;

namespace pelgo::files {
namespace {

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

}  // namespace pelgo::files
