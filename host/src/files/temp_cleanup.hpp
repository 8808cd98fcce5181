#pragma once
// Removal of the temporary files that the export commands left for an upload.
#include <filesystem>
#include <string>
#include <vector>

namespace pelgo::files {

// The private export folder the export commands write to (app/export_folder.hpp); empty
// when there is none to use.
std::filesystem::path export_temp_dir();

// Deletes each path that lies inside `temp_root` once `..` and links in its folders are
// resolved; everything else, and every failure, is silently skipped. Folders are never removed.
void cleanup_temp_files(const std::vector<std::string>& paths, const std::filesystem::path& temp_root);

}  // namespace pelgo::files
