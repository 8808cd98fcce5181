#pragma once
// The file record the interface receives from `stat_file` and `collect_upload_paths`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelgo::files {

struct FileEntry {
  std::string name;
  std::string path;
  std::uint64_t size = 0;

  bool operator==(const FileEntry&) const = default;
};

nlohmann::json to_json(const FileEntry& entry);

// The last component of a path as the platform's path rules see it: trailing "/" and "/."
// are ignored; a root, "." or a path ending in ".." has none.
std::optional<std::string_view> last_component(std::string_view path);

}  // namespace pelgo::files
