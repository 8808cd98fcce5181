#pragma once
// The export temp folder and the names of the files written into it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pelgo::media {

// `pelgo_uploads` in the system temp folder, created on demand; throws CommandError
// "Failed to create temp dir: …".
std::filesystem::path ensure_export_dir();

// Last path component without its final extension, or "img" when there is none or it is not
// valid UTF-8.
std::string file_stem(const std::string& file_path);

// Milliseconds since the Unix epoch (0 before it).
std::uint64_t now_millis();

// Replaces the file; returns the system's error text, empty on success.
std::string write_whole_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace pelgo::media
