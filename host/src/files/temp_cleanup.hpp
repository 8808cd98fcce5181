#pragma once
// Removal of the temporary files that the export commands left for an upload.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pelgo::files {

// The private export folder the export commands write to (core/export_folder.hpp); empty
// when there is none to use.
std::filesystem::path export_temp_dir();

// Deletes each path that lies inside `temp_root` once `..` and links in its folders are
// resolved; everything else, and every failure, is silently skipped. Folders are never removed.
void cleanup_temp_files(const std::vector<std::string>& paths, const std::filesystem::path& temp_root);

// Deletes the files directly in `temp_root` that are not among `keep` and were last written
// before `written_before`: what an upload left when the program ended in the middle of it.
// Links are removed, never followed; folders stay. Answers how many went.
std::size_t sweep_temp_files(const std::vector<std::string>& keep, const std::filesystem::path& temp_root,
                             std::chrono::system_clock::time_point written_before);

// When this process started, so that a sweep never touches the files this run made.
std::chrono::system_clock::time_point process_start_time();

}  // namespace pelgo::files
