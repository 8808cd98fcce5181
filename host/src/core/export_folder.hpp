#pragma once
// The export folder `pelgo_uploads`, private to this user, and the new files written into it.
// Everything that makes the folder or files in it goes through here.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pelgo::export_folder {

inline constexpr const char* kName = "pelgo_uploads";

// `pelgo_uploads` in the temporary folder, created 0700. Another user can create that name
// first in a shared /tmp, so it is used only when it is a real folder (not a link) owned by
// this user with mode 0700; otherwise the folder of the same name in $XDG_RUNTIME_DIR, under
// the same rules. Throws std::runtime_error saying why neither serves.
std::filesystem::path path();

// Creates `file` anew (never through a link, never over an existing file), mode 0600, and
// writes `bytes`; returns the system's error text, empty on success.
std::string write_new_file(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace pelgo::export_folder
