#pragma once
// Reading and writing whole files through memory (single images, PDF pages, small documents).
#include <cstdint>
#include <string>
#include <vector>

namespace pelgo::files {

// Throws CommandError "Failed to read '{path}': {error}" or "Empty file '{path}'".
// Only regular files are read: a device or a pipe could block or never end.
std::vector<std::uint8_t> read_file_bytes(const std::string& path);

// Creates missing parent folders, then creates or truncates the file and writes `data`.
// Throws CommandError "Failed to create folder: {error}" or "Failed to write file: {error}".
void write_binary_file(const std::string& path, const std::vector<std::uint8_t>& data);

}  // namespace pelgo::files
