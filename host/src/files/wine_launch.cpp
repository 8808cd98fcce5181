/*
 * Decides how a program is started: as it is, or through `wine` when it is a ".exe" below a
 * "drive_c" folder. `launch_command` asks `wine_prefix_of` first and searches PATH only if a
 * prefix was found, so native programs do not depend on Wine being installed.
 */
#include "files/wine_launch.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace pelgo::files {
namespace {

bool ends_with_exe(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return tail == ".exe";
}

std::optional<fs::path> find_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view list = path ? path : "";
  while (!list.empty()) {
    auto colon = list.find(':');
    std::string_view dir = list.substr(0, colon);
    // Empty PATH entries are skipped rather than read as the current folder.
    if (!dir.empty()) {
      fs::path candidate = fs::path(std::string(dir)) / name;
      struct stat st {};
      // Folders can carry the execute bit too, so the regular-file test is needed beside `access`.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> wine_prefix_of(const fs::path& program) {
  if (!ends_with_exe(program.filename().string())) return std::nullopt;
  // Climbs to the nearest "drive_c": "/w/drive_c/app/e.exe" tries "app", then "drive_c", and gives
  // "/w". The loop ends at "/" or an empty path.
  for (fs::path dir = program.parent_path(); dir.has_relative_path(); dir = dir.parent_path())
    if (dir.filename() == "drive_c") return dir.parent_path();
  return std::nullopt;
}

std::string windows_path(const std::string& path) {
  if (path.empty() || path.front() != '/') return path;
  std::string out = "Z:";
  for (char c : path) out += c == '/' ? '\\' : c;
  return out;
}

LaunchCommand launch_command(const fs::path& program, const std::vector<std::string>& args) {
  auto prefix = wine_prefix_of(program);
  if (!prefix) return {program, args, {}};
  auto wine = find_on_path("wine");
  if (!wine)
    throw std::runtime_error("Wine is not installed (no 'wine' program on PATH) to run " +
                             program.filename().string());
  // The program keeps its host path as the first argument; only the caller's arguments are
  // converted.
  LaunchCommand command{*wine, {program.string()}, {"WINEPREFIX=" + prefix->string()}};
  for (const auto& arg : args) command.args.push_back(windows_path(arg));
  return command;
}

}  // namespace pelgo::files
