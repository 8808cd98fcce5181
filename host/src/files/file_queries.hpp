#pragma once
// Questions about single paths: metadata, existence, sizes. Links are followed.
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_entry.hpp"

namespace pelgo::files {

// Throws CommandError with the system's error text when the metadata cannot be read.
FileEntry stat_file(const std::string& path);

// Never fails: false whenever the metadata cannot be read (a dangling link included).
bool path_exists(const std::string& path);

// One size per path, in order; 0 for a path whose metadata cannot be read.
std::vector<std::uint64_t> get_file_sizes(const std::vector<std::string>& paths);

}  // namespace pelgo::files
