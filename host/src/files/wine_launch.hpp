#pragma once
// Windows editors installed in a Wine prefix cannot be executed directly: they run through
// `wine`, with the prefix they were found in and Windows paths as arguments.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelgo::files {

struct LaunchCommand {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::vector<std::string> env;  // "NAME=value" entries that replace the host's
};

// The Wine prefix holding `program` (the folder above its "drive_c") when it is a ".exe"
// inside one; nullopt otherwise.
std::optional<std::filesystem::path> wine_prefix_of(const std::filesystem::path& program);

// An absolute path as Windows programs under Wine see it (the Z: drive is the root); other
// text unchanged.
std::string windows_path(const std::string& path);

// How to start `program` with `args`: unchanged for a native program, through `wine` for
// one in a Wine prefix. Throws std::runtime_error "Wine is not installed …" when it needs
// Wine and there is no `wine` on PATH.
LaunchCommand launch_command(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace pelgo::files
