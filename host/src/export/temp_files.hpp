#pragma once
// The export temp folder and the names of the files written into it.
#include <cstdint>
#include <filesystem>
#include <string>

namespace pelgo::media {

// The private export folder (core/export_folder.hpp), created on demand; throws CommandError
// "Failed to create temp dir: …". Write files into it with export_folder::write_new_file.
std::filesystem::path ensure_export_dir();

// Last path component without its final extension, or "img" when there is none or it is not
// valid UTF-8.
std::string file_stem(const std::string& file_path);

// Milliseconds since the Unix epoch (0 before it) for a temp file's name; never the same value
// twice in this process, since temp files are created exclusively and two exports can start
// in the same millisecond.
std::uint64_t unique_millis();

}  // namespace pelgo::media
