#pragma once
// Per-user folders of the program, named after the application identifier.
#include <filesystem>

namespace pelgo::paths {

std::filesystem::path
data_dir();  // $XDG_DATA_HOME/com.pelgo.desktop (key-value store, media caches, service data)
std::filesystem::path cache_dir();   // $XDG_CACHE_HOME/com.pelgo.desktop
std::filesystem::path config_dir();  // $XDG_CONFIG_HOME/com.pelgo.desktop (window state)
std::filesystem::path temp_dir();    // $TMPDIR or /tmp

// The program's own file, resolved on the first call (make it at start): once an update has
// replaced the file, /proc/self/exe names the old, deleted one.
const std::filesystem::path& program_file();

}  // namespace pelgo::paths
