#include "files/commands.hpp"

#include "files/dialogs.hpp"
#include "files/editors.hpp"
#include "files/file_queries.hpp"
#include "files/temp_cleanup.hpp"
#include "files/upload_paths.hpp"
#include "files/whole_files.hpp"

namespace pelgo::files {
namespace {

// `options` of open_files_dialog: {multiple, filters: [{name, extensions}]}. Its fields are
// checked with the same messages as top-level arguments.
std::vector<shell::FileFilter> filters_of(const Args& options) {
  std::vector<shell::FileFilter> filters;
  auto list = options.opt<Json>("filters").value_or(Json::array());
  if (!list.is_array())
    throw CommandError("invalid args `filters` for command `" + options.command() + "`: expected a sequence");
  for (const auto& item : list) {
    Args filter(options.command(), item);
    filters.push_back({filter.get<std::string>("name"), filter.get<std::vector<std::string>>("extensions")});
  }
  return filters;
}

// Keeps "no value" distinct from an empty string: the caller receives null for the first and ""
// for the second.
Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

void add_dialog_commands(Registry& r) {
  r.add("open_files_dialog", [](const Args& a, const CallContext&) -> Json {
    // The nested object gets its own Args, carrying the command name that filters_of puts in its
    // error message.
    Args options(a.command(), a.get<Json>("options"));
    auto picked = open_files_dialog(options.opt<bool>("multiple").value_or(false), filters_of(options));
    // Null means cancelled. A choice is a list even when only one file was picked.
    return picked ? Json(*picked) : Json(nullptr);
  });
  r.add("open_folder_dialog", [](const Args& a, const CallContext&) -> Json {
    return optional_text(open_folder_dialog(a.opt<std::string>("windowLabel")));
  });
  r.add("open_lrcat_file_dialog", [](const Args& a, const CallContext&) -> Json {
    return optional_text(open_lrcat_file_dialog(a.opt<std::string>("windowLabel")));
  });
}

void add_file_commands(Registry& r) {
  r.add("stat_file", [](const Args& a, const CallContext&) -> Json {
    return to_json(stat_file(a.get<std::string>("path")));
  });
  r.add("path_exists",
        [](const Args& a, const CallContext&) -> Json { return path_exists(a.get<std::string>("path")); });
  r.add("read_file_bytes", [](const Args& a, const CallContext&) -> Json {
    return bytes_to_json(read_file_bytes(a.get<std::string>("path")));
  });
  r.add("write_binary_file", [](const Args& a, const CallContext&) -> Json {
    write_binary_file(a.get<std::string>("path"), a.get<std::vector<std::uint8_t>>("data"));
    return nullptr;
  });
  r.add("get_file_sizes", [](const Args& a, const CallContext&) -> Json {
    return get_file_sizes(a.get<std::vector<std::string>>("paths"));
  });
  r.add("collect_upload_paths", [](const Args& a, const CallContext&) -> Json {
    Json out = Json::array();
    for (const auto& entry : collect_upload_paths(a.get<std::vector<std::string>>("paths")))
      out.push_back(to_json(entry));
    return out;
  });
  r.add("cleanup_temp_files", [](const Args& a, const CallContext&) -> Json {
    cleanup_temp_files(a.get<std::vector<std::string>>("paths"), export_temp_dir());
    return nullptr;
  });
  r.add("sweep_temp_files", [](const Args& a, const CallContext&) -> Json {
    return sweep_temp_files(a.get<std::vector<std::string>>("keep"), export_temp_dir(), process_start_time());
  });
}

void add_editor_commands(Registry& r) {
  r.add("open_paths_in_lightroom", [](const Args& a, const CallContext&) -> Json {
    return open_paths_in_lightroom(a.get<std::vector<std::string>>("paths"), a.opt<std::string>("catalog"),
                                   {});
  });
  r.add("open_paths_in_photoshop", [](const Args& a, const CallContext&) -> Json {
    return open_paths_in(kPhotoshop, a.get<std::vector<std::string>>("paths"), {});
  });
  r.add("open_paths_in_capture_one", [](const Args& a, const CallContext&) -> Json {
    return open_paths_in(kCaptureOne, a.get<std::vector<std::string>>("paths"), {});
  });
}

}  // namespace

// Registry::add throws on a repeated name, so call this once for each registry.
void register_commands(Registry& registry) {
  add_dialog_commands(registry);
  add_file_commands(registry);
  add_editor_commands(registry);
}

}  // namespace pelgo::files
