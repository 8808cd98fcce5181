#include "files/editor_search.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/utf8.hpp"

namespace fs = std::filesystem;

namespace pelgo::files {

// Both prefixes are compared with lowered names, so they must be lower case here, and the last one
// must have no spaces.
const EditorDescriptor kLightroom{"Adobe Lightroom Classic", "Adobe", "adobe lightroom", "lightroom"};
const EditorDescriptor kPhotoshop{"Photoshop", "Adobe", "adobe photoshop", "photoshop"};
const EditorDescriptor kCaptureOne{"Capture One", "", "capture one", "captureone"};

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// Entry names of a folder, sorted so that "first match" does not depend on the file system;
// empty when it cannot be listed.
std::vector<std::string> list_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ascii_lower(std::string_view text, bool drop_spaces) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (drop_spaces && c == ' ') continue;
    // Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
    // through intact.
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

struct Candidate {
  fs::path folder;
  struct timespec modified;
};

bool newer(const Candidate& a, const Candidate& b) {
  // Nanoseconds matter only when the seconds are equal.
  if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
  return a.modified.tv_nsec > b.modified.tv_nsec;
}

std::vector<Candidate> installation_folders(const EditorDescriptor& editor,
                                            const std::vector<fs::path>& roots) {
  std::vector<Candidate> found;
  for (const auto& root : roots) {
    fs::path folder = editor.vendor_folder.empty() ? root : root / editor.vendor_folder;
    for (const auto& name : list_names(folder)) {
      if (!utf8::is_valid(name) || !ascii_lower(name, false).starts_with(editor.folder_prefix)) continue;
      fs::path path = folder / name;
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      found.push_back({std::move(path), st.st_mtim});
    }
  }
  std::stable_sort(found.begin(), found.end(), newer);
  return found;
}

bool is_executable_file(const fs::path& path) {
  struct stat st {};
  // Directories usually carry execute permission too, so the regular file test is needed beside
  // access.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<fs::path> split_roots(std::string_view list) {
  std::vector<fs::path> roots;
  while (!list.empty()) {
    auto colon = list.find(':');
    // Without a colon, substr takes the rest of the list. "/a::/b" gives /a and /b, as the empty
    // part between the colons is skipped.
    auto part = list.substr(0, colon);
    if (!part.empty()) roots.emplace_back(std::string(part));
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return roots;
}

void add_wine_prefix(std::vector<fs::path>& roots, const fs::path& prefix) {
  roots.push_back(prefix / "drive_c" / "Program Files");
  roots.push_back(prefix / "drive_c" / "Program Files (x86)");
}

}  // namespace

std::vector<fs::path> program_roots() {
#ifdef _WIN32
  return {"C:\\Program Files", "C:\\Program Files (x86)"};
#else
  // A variable that is set but empty still replaces the defaults and gives no roots, so
  // find_program then finds nothing.
  if (const char* custom = std::getenv("PELGO_EDITOR_ROOTS")) return split_roots(custom);
  std::vector<fs::path> roots{"/opt"};
  const char* home_env = std::getenv("HOME");
  // An unset or empty HOME leaves this empty and skips the roots built on it, which would
  // otherwise be relative to the working directory.
  fs::path home = home_env && *home_env ? fs::path(home_env) : fs::path();
  if (!home.empty()) roots.push_back(home / ".local/share");
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) add_wine_prefix(roots, prefix);
  if (!home.empty()) {
    add_wine_prefix(roots, home / ".wine");
    fs::path winetricks = home / ".local/share/wineprefixes";
    // A missing folder lists as empty and adds no roots.
    for (const auto& name : list_names(winetricks)) add_wine_prefix(roots, winetricks / name);
  }
  return roots;
#endif
}

std::optional<fs::path> find_program(const EditorDescriptor& editor, const std::vector<fs::path>& roots) {
  for (const auto& candidate : installation_folders(editor, roots)) {
    for (const auto& name : list_names(candidate.folder)) {
      if (!utf8::is_valid(name)) continue;
      // "Capture One.exe" becomes "captureone.exe", which matches the prefix "captureone" and the
      // ending tested below.
      std::string key = ascii_lower(name, true);
      if (!key.starts_with(editor.program_prefix)) continue;
      fs::path path = candidate.folder / name;
      // The ending is enough by itself, without a check for execute permission; the name is
      // already lowered, so ".EXE" counts too.
      if (key.ends_with(".exe") || is_executable_file(path)) return path;
    }
  }
  return std::nullopt;
}

}  // namespace pelgo::files
