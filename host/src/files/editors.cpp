#include "files/editors.hpp"

#include <cstdio>
#include <system_error>

#include "core/args.hpp"
#include "base/utf8.hpp"
#include "files/process_launch.hpp"
#include "files/wine_launch.hpp"

namespace pelgo::files {
namespace {

void require_paths(const std::vector<std::string>& paths) {
  if (paths.empty()) throw CommandError("No files to open");
}

}  // namespace

// Serves the log line and the returned text; the editor itself gets the unquoted arguments. An
// empty list gives [].
std::string format_arg_list(const std::vector<std::string>& args) {
  std::string out = "[";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (char c : args[i]) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += ']';
  return out;
}

std::string launch_editor(const EditorDescriptor& editor, const std::vector<std::string>& args,
                          const EditorSettings& settings) {
  auto program = find_program(editor, settings.roots());
  if (!program)
    throw CommandError(std::string(editor.display_name) + " not found. Make sure it's installed.");
  std::string shown = "\"" + utf8::lossy(program->native()) + "\"";
  std::string arg_list = format_arg_list(args);
  std::fprintf(stderr, "[external_apps] spawning: %s %s\n", shown.c_str(), arg_list.c_str());
  const std::string failed = "Failed to launch " + std::string(editor.display_name) + ": ";
  try {
    LaunchCommand command = launch_command(*program, args);
    if (!command.env.empty())
      std::fprintf(stderr, "[external_apps] through %s with %s\n", command.program.c_str(),
                   command.env.front().c_str());
    spawn_detached(command.program, command.args, command.env);
  } catch (const std::system_error& e) {
    throw CommandError(failed + e.code().message());
  } catch (const std::runtime_error& e) {
    throw CommandError(failed + e.what());
  }
  return "spawned " + shown + " with " + arg_list;
}

std::string open_paths_in(const EditorDescriptor& editor, const std::vector<std::string>& paths,
                          const EditorSettings& settings) {
  require_paths(paths);
  return launch_editor(editor, paths, settings);
}

std::string open_paths_in_lightroom(const std::vector<std::string>& paths,
                                    const std::optional<std::string>& catalog,
                                    const EditorSettings& settings) {
  require_paths(paths);
  if (catalog) {
    launch_editor(kLightroom, {*catalog}, settings);
    settings.pause(kCatalogSettleTime);
  }
  return launch_editor(kLightroom, paths, settings);
}

}  // namespace pelgo::files
