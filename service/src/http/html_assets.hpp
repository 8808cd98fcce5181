#pragma once
// The scripts and style sheets of the client pages are real files in each area's assets
// folder, built into the service by pelgo_embed_files (cmake/EmbedFiles.cmake). Each folder
// becomes one table, keyed by "/file.name", that its area declares and reads through here.
#include <map>
#include <string>
#include <string_view>

namespace pelgo::service {

using EmbeddedFiles = std::map<std::string, std::string_view>;

// The file at `path` in `files`. A missing one is a mistake of the build, not of the request:
// it throws std::logic_error.
std::string_view embedded_file(const EmbeddedFiles& files, const std::string& path);

}  // namespace pelgo::service
