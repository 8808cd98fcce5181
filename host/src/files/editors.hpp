#pragma once
// Opening photos in an outside editor: find its program file, start it with the paths, do not wait.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/editor_search.hpp"

namespace pelgo::files {

struct EditorSettings {
  // Where installations are looked for; asked again for every launch.
  std::function<std::vector<std::filesystem::path>()> roots = program_roots;
  // Waits between Lightroom's catalog start and its photo start.
  std::function<void(std::chrono::milliseconds)> pause = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
};

// Lightroom needs time to open a catalog before it accepts photos.
inline constexpr std::chrono::milliseconds kCatalogSettleTime{3000};

// ["a", "b\\c"]: each argument quoted, with backslashes and double quotes escaped.
std::string format_arg_list(const std::vector<std::string>& args);

// Finds and starts the editor; returns `spawned "{program}" with {args}`.
// Throws CommandError "{} not found. Make sure it's installed." or "Failed to launch {}: {}".
std::string launch_editor(const EditorDescriptor& editor, const std::vector<std::string>& args,
                          const EditorSettings& settings);

// launch_editor with the photo paths; "No files to open" (before any search) when there are none.
std::string open_paths_in(const EditorDescriptor& editor, const std::vector<std::string>& paths,
                          const EditorSettings& settings);

// With a catalog: starts Lightroom on the catalog, pauses, then starts it again with the
// photos and returns that second result.
std::string open_paths_in_lightroom(const std::vector<std::string>& paths,
                                    const std::optional<std::string>& catalog,
                                    const EditorSettings& settings);

}  // namespace pelgo::files
