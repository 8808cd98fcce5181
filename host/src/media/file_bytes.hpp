#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace pelgo::media {

// The whole file; failures throw MediaError with the system's text ("No such file or directory").
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path);

}  // namespace pelgo::media
