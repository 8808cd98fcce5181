/*
 * Expands chosen paths into a sorted list of media files with name, path and size.
 * `collect_upload_paths` checks each path with stat: a regular file is tested by name and added, a
 * folder goes to `walk`, which appends to the same list. Both routes share `wanted_name`, which in
 * turn asks `is_upload_extension`, so one table decides what is media. Sorting comes last, since
 * folders are read in no fixed order.
 */
#include "files/upload_paths.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "base/unique_fd.hpp"
#include "base/utf8.hpp"
#include "files/posix_text.hpp"

namespace pelgo::files {
namespace {

// Sorted for binary search.
constexpr auto kUploadExtensions = [] {
  // The size must match the number of entries: more do not compile, fewer leave empty strings in
  // the table.
  std::array<std::string_view, 46> list{
      // common images
      "jpg", "jpeg", "png", "gif", "webp", "avif", "heic", "heif", "tif", "tiff", "bmp", "psd",
      // camera RAW
      "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "srw", "raf", "orf", "raw", "rw2", "rwl", "rwz",
      "pef", "ptx", "dng", "3fr", "fff", "iiq", "dcr", "kdc", "mrw", "x3f", "erf", "mef", "mos", "bay",
      // video
      "mp4", "mov", "avi", "mkv", "webm"};
  std::sort(list.begin(), list.end());
  return list;
}();

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::string join(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  // A folder of "/" already ends in a slash, so "/" and "a.jpg" give "/a.jpg", not "//a.jpg".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The name rules of an uploadable file: text, not hidden, with a known extension.
bool wanted_name(std::string_view name) {
  if (name.empty() || name.front() == '.' || !utf8::is_valid(name)) return false;
  // Only the last dot counts: "a.png.txt" yields "txt" and is refused, and "photo." yields an
  // empty extension, refused too.
  auto dot = name.rfind('.');
  return dot != std::string_view::npos && is_upload_extension(name.substr(dot + 1));
}

// Walks one folder depth-first with a single descriptor open at a time, so deep trees
// cannot run out of descriptors. Sub-folders are opened with O_NOFOLLOW: a folder swapped
// for a link during the walk is not entered.
void walk(const std::string& root, std::vector<FileEntry>& out) {
  std::vector<std::string> pending{root};
  bool at_root = true;
  while (!pending.empty()) {
    std::string folder = std::move(pending.back());
    pending.pop_back();
    // The first folder may itself be a link, as `collect_upload_paths` reached it through stat,
    // which follows links.
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (at_root ? 0 : O_NOFOLLOW);
    at_root = false;
    UniqueFd fd(::open(folder.c_str(), flags));
    if (!fd) continue;
    // On success the stream takes over the descriptor, so ownership is released only after the
    // check; on failure `fd` still closes it.
    DirHandle dir(::fdopendir(fd.get()));
    if (!dir) continue;
    int dfd = fd.release();  // now owned by `dir`
    while (const dirent* entry = ::readdir(dir.get())) {
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = entry->d_type;
      // Some file systems do not report the type here, so it is looked up without following a
      // link.
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      if (type == DT_DIR) {
        pending.push_back(join(folder, name));
        continue;
      }
      if (type == DT_LNK || !wanted_name(name)) continue;
      struct stat st {};
      // A failed lookup keeps the file in the list with size 0.
      std::uint64_t size =
          ::fstatat(dfd, entry->d_name, &st, 0) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
      out.push_back({std::string(name), utf8::lossy(join(folder, name)), size});
    }
  }
}

}  // namespace

bool is_upload_extension(std::string_view extension) {
  // Length of the longest table entry; a longer one could never match unless this grows with it.
  constexpr std::size_t kLongest = 4;
  if (extension.empty() || extension.size() > kLongest) return false;
  std::array<char, kLongest> lower{};
  for (std::size_t i = 0; i < extension.size(); ++i) {
    char c = extension[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return std::binary_search(kUploadExtensions.begin(), kUploadExtensions.end(),
                            std::string_view(lower.data(), extension.size()));
}

std::vector<FileEntry> collect_upload_paths(const std::vector<std::string>& paths) {
  std::vector<FileEntry> entries;
  for (const auto& path : paths) {
    struct stat st {};
    if (has_nul(path) || ::stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      walk(path, entries);
    } else if (S_ISREG(st.st_mode)) {
      auto name = last_component(path);
      if (name && wanted_name(*name))
        entries.push_back({std::string(*name), path, static_cast<std::uint64_t>(st.st_size)});
    }
  }
  // std::string compares as unsigned bytes, which is UTF-8 code point order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FileEntry& a, const FileEntry& b) { return a.path < b.path; });
  return entries;
}

}  // namespace pelgo::files
