#pragma once
// Finding an installed photo editor's program file by looking through installation folders.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace pelgo::files {

struct EditorDescriptor {
  std::string_view display_name;    // used in messages
  std::string_view vendor_folder;   // searched inside each program root; "" searches the root itself
  std::string_view folder_prefix;   // an installation folder's name, ASCII-lowered, begins with it
  std::string_view program_prefix;  // the program file's name, ASCII-lowered without spaces, begins with it
};

extern const EditorDescriptor kLightroom;
extern const EditorDescriptor kPhotoshop;
extern const EditorDescriptor kCaptureOne;

// Folders that hold program installations. On Windows these are the two Program Files folders.
// Here the environment variable PELGO_EDITOR_ROOTS (colon-separated) replaces the defaults:
// /opt, ~/.local/share, and "Program Files" and "Program Files (x86)" under drive_c of each
// Wine prefix ($WINEPREFIX, ~/.wine, ~/.local/share/wineprefixes/*).
std::vector<std::filesystem::path> program_roots();

// Candidates are the installation folders under every root's vendor folder, newest
// modification first (unreadable times count as 1970); in each, the first entry (by name)
// whose name matches the program prefix and that ends in ".exe" or is an executable file.
// nullopt when no candidate holds one.
std::optional<std::filesystem::path> find_program(const EditorDescriptor& editor,
                                                  const std::vector<std::filesystem::path>& roots);

}  // namespace pelgo::files
