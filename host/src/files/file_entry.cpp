/*
 * Turns a file record into JSON and finds the name that a path ends in.
 */
#include "files/file_entry.hpp"

namespace pelgo::files {

nlohmann::json to_json(const FileEntry& entry) {
  return {{"name", entry.name}, {"path", entry.path}, {"size", entry.size}};
}

std::optional<std::string_view> last_component(std::string_view path) {
  // "/a/b/./" loses "/", then "/.", and gives "b"; "/" shrinks to nothing. The result is a view
  // into the caller's characters and must not outlive them.
  for (;;) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(2);
      continue;
    }
    break;
  }
  if (path.empty() || path == ".") return std::nullopt;
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "..") return std::nullopt;
  return name;
}

}  // namespace pelgo::files
