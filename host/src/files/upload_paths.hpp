#pragma once
// Turns the files and folders a user chose or dropped into the list of uploadable media.
#include <string>
#include <string_view>
#include <vector>

#include "files/file_entry.hpp"

namespace pelgo::files {

// True when `extension` (no dot) is an image, camera RAW or video type we upload; ASCII case is ignored.
bool is_upload_extension(std::string_view extension);

// Files are taken as given, folders are walked to any depth without following links; hidden
// names and other types are left out. Paths that cannot be read are skipped, never fatal.
// The result is sorted by path bytes; a file reached twice is listed twice.
std::vector<FileEntry> collect_upload_paths(const std::vector<std::string>& paths);

}  // namespace pelgo::files
