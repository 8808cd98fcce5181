// Outside editors against fake installations: small scripts that log the arguments they get.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/registry.hpp"
#include "files/commands.hpp"
#include "files/editors.hpp"
#include "files/wine_launch.hpp"
#include "base/testing/temp_dir.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace pelgo::files {
namespace {

using pelgo::testing::TempDir;
using pelgo::testing::write_file;
using Runs = std::vector<std::vector<std::string>>;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string before the variable changes, because the pointer from
  // getenv may stop being valid after setenv. With std::nullopt the variable is removed for the
  // scope, which differs from setting it to an empty string.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Kept as a pointer, not copied, so the name must outlive the object; the string literals used
  // here do.
  const char* name_;
  std::optional<std::string> old_;
};

// Gives each test its own search root: `install` puts fake programs under it and `wait_for_runs`
// reads back what they logged. A launch does not wait for the program, so a test has to poll the
// log before it can judge the arguments.
class Editors : public ::testing::Test {
 protected:
  Editors() {
    settings_.roots = [this] { return std::vector<fs::path>{root_.path()}; };
  }

  // A program file that appends one record per start: its arguments, one per line.
  fs::path install(const fs::path& folder, const std::string& program) {
    fs::path file = root_.path() / folder / program;
    // The script gathers $0 and its arguments in `out` and appends them with one printf, followed
    // by a `--` line that marks the record as complete. A start with arguments a and b gives the
    // lines program, a, b, --. An argument with a line break, or one that is itself `--`, would
    // split the record.
    write_file(
        file,
        "#!/bin/sh\nout=\"$0\"\nfor a in \"$@\"; do out=\"$out\n$a\"; done\nprintf '%s\\n--\\n' \"$out\" >> '" +
            log_.string() + "'\n");
    fs::permissions(file, fs::perms::owner_all);
    return file;
  }

  // Waits (bounded) until `count` starts are logged; each record is program then arguments.
  Runs wait_for_runs(std::size_t count) const {
    // Rereads the whole log up to 2000 times, 10 ms apart, so it gives up after about 20 seconds
    // and returns what it has; callers therefore check the size or content. Lines after the last
    // `--` belong to an unfinished record and are dropped. A log that does not exist yet reads as
    // no records.
    Runs runs;
    for (int attempt = 0; attempt < 2000; ++attempt) {
      runs.clear();
      std::ifstream in(log_);
      std::string line;
      std::vector<std::string> current;
      while (std::getline(in, line)) {
        if (line == "--") {
          runs.push_back(std::move(current));
          current.clear();
        } else {
          current.push_back(line);
        }
      }
      if (runs.size() >= count) break;
      std::this_thread::sleep_for(10ms);
    }
    return runs;
  }

  // Call this after the folder's files are in place: adding an entry to a folder sets its
  // modification time to now.
  static void set_age(const fs::path& folder, std::chrono::hours age) {
    fs::last_write_time(folder, fs::file_time_type::clock::now() - age);
  }

  // Members are initialized in this order, and `log_` is built from `logs_`, so `logs_` has to
  // come first. The log lies outside `root_`, where the editor search cannot come across it.
  TempDir root_;
  TempDir logs_;
  fs::path log_ = logs_ / "starts.log";
  EditorSettings settings_;
};

TEST(EditorArgList, QuotesEachArgumentAndEscapesBackslashesAndQuotes) {
  EXPECT_EQ(format_arg_list({}), "[]");
  EXPECT_EQ(format_arg_list({"/p/a.jpg"}), R"(["/p/a.jpg"])");
  EXPECT_EQ(format_arg_list({"C:\\a.jpg", "say \"hi\"", ""}), R"(["C:\\a.jpg", "say \"hi\"", ""])");
}

TEST_F(Editors, NewestInstallationFolderIsSearchedFirst) {
  auto old_edition = install("Adobe/Adobe Photoshop 2025", "Photoshop.exe");
  auto new_edition = install("Adobe/Adobe Photoshop 2024", "Photoshop.exe");
  // Both orders are tried, so neither the year in the name nor the order of creation can explain
  // the result: with 2024 at 1 hour and 2025 at 5 hours the 2024 program wins, then the ages swap.
  for (bool newer_2024 : {true, false}) {
    set_age(root_ / "Adobe/Adobe Photoshop 2024", newer_2024 ? 1h : 5h);
    set_age(root_ / "Adobe/Adobe Photoshop 2025", newer_2024 ? 5h : 1h);
    EXPECT_EQ(find_program(kPhotoshop, settings_.roots()), newer_2024 ? new_edition : old_edition);
  }
  // The newest folder without a program file does not stop the search.
  fs::create_directories(root_ / "Adobe/Adobe Photoshop 2026");
  // The last round left 2025 at 1 hour and 2024 at 5 hours, and the new 2026 folder is younger
  // than both, so the search passes over 2026 and takes 2025.
  EXPECT_EQ(find_program(kPhotoshop, settings_.roots()), old_edition);
}

TEST_F(Editors, NamesMatchWithoutCaseAndSpaces) {
  struct Case {
    const EditorDescriptor* editor;
    std::string folder, program;
    bool executable;
    bool found;
  };
  // Program names are compared without case and spaces, but a folder prefix without case alone. A
  // name ending in .exe needs no execute permission; a name without that ending counts when the
  // file is executable.
  const Case cases[] = {
      {&kCaptureOne, "Capture One 23", "CaptureOne.exe", false, true},
      {&kCaptureOne, "capture one", "Capture One.EXE", false, true},
      {&kCaptureOne, "CaptureOne 23", "CaptureOne.exe", false, false},  // the folder prefix has its space
      {&kCaptureOne, "Capture One 23", "CaptureOne", true, true},       // an executable file without ".exe"
      {&kCaptureOne, "Capture One 23", "CaptureOne", false, false},
      {&kCaptureOne, "Capture One 23", "CaptureOne.dll", false, false},
      {&kCaptureOne, "Capture One 23", "Capture.exe", false, false},
      {&kLightroom, "Adobe/ADOBE LIGHTROOM CLASSIC", "Lightroom.exe", false, true},
      {&kLightroom, "Adobe Lightroom Classic", "Lightroom.exe", false,
       false},  // Adobe's live in the Adobe folder
      {&kPhotoshop, "Adobe/Adobe Photoshop 2024", "photoshop.exe", false, true},
  };
  for (const auto& c : cases) {
    TempDir root;
    fs::path file = root / c.folder / c.program;
    write_file(file, "");
    fs::permissions(file,
                    c.executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(find_program(*c.editor, {root.path()}), c.found ? std::optional(file) : std::nullopt)
        << c.folder << "/" << c.program;
  }
}

TEST_F(Editors, FilesAndFoldersThatAreNotInstallationsAreIgnored) {
  // Each entry has one thing wrong: a plain file where a folder belongs, or the byte 0xFF, which
  // is not valid UTF-8, in the folder or program name. Roots that are missing or are plain files
  // add nothing and do not throw.
  write_file(root_ / "Capture One 22", "a file, not a folder");
  write_file(root_ / "Capture One \xFF" / "CaptureOne.exe", "");
  write_file(root_ / "Capture One 23" / "CaptureOne\xFF.exe", "");
  EXPECT_EQ(find_program(kCaptureOne, {root_.path(), root_ / "missing", root_ / "Capture One 22"}),
            std::nullopt);
}

TEST_F(Editors, LaunchStartsTheProgramWithTheArgumentsUnchanged) {
  auto program = install("Adobe/Adobe Photoshop 2024", "Photoshop.exe");
  // These arguments hold characters that a shell would split, expand or run. Had a shell stood in
  // between, `$(touch pwned)` would have left a file in the working directory, which the last
  // check looks for.
  const std::vector<std::string> paths{"/photos/day one/a b.jpg", "C:\\a.jpg", "say \"hi\"", "$(touch pwned)",
                                       "*;|&"};
  ::testing::internal::CaptureStderr();
  auto result = open_paths_in(kPhotoshop, paths, settings_);
  std::string diagnostics = ::testing::internal::GetCapturedStderr();

  std::string listed =
      R"x(["/photos/day one/a b.jpg", "C:\\a.jpg", "say \"hi\"", "$(touch pwned)", "*;|&"])x";
  EXPECT_EQ(result, "spawned \"" + program.string() + "\" with " + listed);
  EXPECT_EQ(diagnostics, "[external_apps] spawning: \"" + program.string() + "\" " + listed + "\n");
  auto runs = wait_for_runs(1);
  ASSERT_EQ(runs.size(), 1u);
  std::vector<std::string> want{program.string()};
  want.insert(want.end(), paths.begin(), paths.end());
  EXPECT_EQ(runs[0], want);
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(Editors, StartedProgramsAreNeverLeftAsChildren) {
  install("Capture One 23", "CaptureOne.exe");
  for (int i = 0; i < 3; ++i) open_paths_in(kCaptureOne, {"/p/" + std::to_string(i) + ".jpg"}, settings_);
  EXPECT_EQ(wait_for_runs(3).size(), 3u);
  // Nothing left for the host to reap: the editors were adopted by init, the helpers reaped.
  errno = 0;
  // waitpid returns 0 when a child exists but has not exited, and -1 with ECHILD when there is
  // none, so both values are needed to tell that no child remains.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(Editors, StartFailuresNameTheEditorAndTheSystemError) {
  write_file(root_ / "Capture One 23" / "CaptureOne.exe", "not a program");
  // The search accepts an .exe without execute permission, so this case gets as far as the start
  // and fails there. Linux asks for at least one execute bit even from root, so running the tests
  // as root changes nothing.
  fs::permissions(root_ / "Capture One 23" / "CaptureOne.exe", fs::perms::owner_read);
  write_file(root_ / "Adobe/Adobe Photoshop 2024/Photoshop.exe",
             "\x7f"
             "garbage");
  fs::permissions(root_ / "Adobe/Adobe Photoshop 2024/Photoshop.exe", fs::perms::owner_all);
  const std::pair<const EditorDescriptor*, std::string> cases[] = {
      {&kCaptureOne, "Failed to launch Capture One: Permission denied"},
      {&kPhotoshop, "Failed to launch Photoshop: Exec format error"},
  };
  for (const auto& [editor, message] : cases) {
    ::testing::internal::CaptureStderr();
    try {
      open_paths_in(*editor, {"/p/a.jpg"}, settings_);
      ADD_FAILURE() << "started";
    } catch (const CommandError& e) {
      EXPECT_EQ(e.what(), message);
    }
    ::testing::internal::GetCapturedStderr();
  }
}

TEST_F(Editors, WindowsProgramsInAWinePrefixRunThroughWine) {
  // A prefix with an editor that cannot run by itself, and a fake `wine` that logs its
  // arguments and the prefix it was given.
  const fs::path prefix = root_ / "prefix";
  const fs::path program = prefix / "drive_c/Program Files/Adobe/Adobe Photoshop 2024/Photoshop.exe";
  write_file(program, "MZ not for this system");
  const fs::path bin = root_ / "bin";
  write_file(bin / "wine",
             "#!/bin/sh\nout=\"$0\nWINEPREFIX=$WINEPREFIX\"\nfor a in \"$@\"; do out=\"$out\n$a\"; done\n"
             "printf '%s\\n--\\n' \"$out\" >> '" +
                 log_.string() + "'\n");
  fs::permissions(bin / "wine", fs::perms::owner_all);
  // The lambda refers to the local `prefix`; the fixture's settings outlive it, so the roots must
  // not be asked for after the test body.
  settings_.roots = [&] { return std::vector<fs::path>{prefix / "drive_c/Program Files"}; };

  {
    ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    // A different prefix in the environment shows that the launcher sets WINEPREFIX from the
    // program's own path and does not pass this one on.
    ScopedEnv other_prefix("WINEPREFIX", "/somewhere/else");
    ::testing::internal::CaptureStderr();
    auto result = open_paths_in(kPhotoshop, {"/photos/day one/a b.jpg", "relative.jpg"}, settings_);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result,
              "spawned \"" + program.string() + R"(" with ["/photos/day one/a b.jpg", "relative.jpg"])");
    EXPECT_EQ(wait_for_runs(1), (Runs{{(bin / "wine").string(), "WINEPREFIX=" + prefix.string(),
                                       program.string(), "Z:\\photos\\day one\\a b.jpg", "relative.jpg"}}));
  }
  {
    ScopedEnv path("PATH", (root_ / "empty").string());
    ::testing::internal::CaptureStderr();
    try {
      open_paths_in(kPhotoshop, {"/p/a.jpg"}, settings_);
      ADD_FAILURE() << "started without Wine";
    } catch (const CommandError& e) {
      EXPECT_STREQ(e.what(),
                   "Failed to launch Photoshop: Wine is not installed (no 'wine' program on PATH) to run "
                   "Photoshop.exe");
    }
    ::testing::internal::GetCapturedStderr();
  }
}

TEST(WinePaths, PrefixAndWindowsPaths) {
  // The prefix is the part before `drive_c`: /w/p/drive_c/.../Lightroom.EXE gives /w/p, with the
  // ending matched in any case. A path that lacks `drive_c` or the .exe ending has no prefix.
  const std::pair<fs::path, std::optional<fs::path>> prefixes[] = {
      {"/home/u/.wine/drive_c/Program Files/Capture One 23/CaptureOne.exe", fs::path("/home/u/.wine")},
      {"/w/p/drive_c/Program Files (x86)/Adobe/X/Lightroom.EXE", fs::path("/w/p")},
      {"/opt/Capture One 23/CaptureOne", std::nullopt},      // a native program
      {"/opt/Capture One 23/CaptureOne.exe", std::nullopt},  // not inside a prefix
      {"/w/p/drive_c/Program Files/X/tool.sh", std::nullopt},
  };
  for (const auto& [program, prefix] : prefixes) EXPECT_EQ(wine_prefix_of(program), prefix) << program;
  // Wine maps drive Z: to the root folder by default, so an absolute path gets `Z:` in front and
  // its slashes become backslashes. A path that is already in Windows form, or empty, stays as it
  // is.
  EXPECT_EQ(windows_path("/a/b c/d.jpg"), "Z:\\a\\b c\\d.jpg");
  EXPECT_EQ(windows_path("C:\\x.jpg"), "C:\\x.jpg");
  EXPECT_EQ(windows_path(""), "");
}

TEST_F(Editors, LightroomOpensTheCatalogThenThePhotosAfterAPause) {
  auto program = install("Adobe/Adobe Lightroom Classic", "Lightroom.exe");
  std::vector<std::chrono::milliseconds> pauses;
  Runs at_pause;
  // Takes the place of the real wait, so the test does not sleep for it. Waiting here for the
  // first record also fixes the order in the log: the second program is not started until the
  // first has written.
  settings_.pause = [&](std::chrono::milliseconds d) {
    pauses.push_back(d);
    at_pause = wait_for_runs(1);
  };
  ::testing::internal::CaptureStderr();
  auto result = open_paths_in_lightroom({"/p/1.jpg", "/p/2.jpg"}, "/catalogs/Studio.lrcat", settings_);
  ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(result, "spawned \"" + program.string() + "\" with [\"/p/1.jpg\", \"/p/2.jpg\"]");
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{3000ms});
  EXPECT_EQ(at_pause, (Runs{{program.string(), "/catalogs/Studio.lrcat"}}));
  EXPECT_EQ(wait_for_runs(2),
            (Runs{{program.string(), "/catalogs/Studio.lrcat"}, {program.string(), "/p/1.jpg", "/p/2.jpg"}}));

  // Without a catalog: one start, no pause.
  ::testing::internal::CaptureStderr();
  open_paths_in_lightroom({"/p/3.jpg"}, std::nullopt, settings_);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(pauses.size(), 1u);
  EXPECT_EQ(wait_for_runs(3).back(), (std::vector<std::string>{program.string(), "/p/3.jpg"}));
}

TEST_F(Editors, LightroomReturnsTheSecondStartsFailure) {
  auto program = install("Adobe/Adobe Lightroom Classic", "Lightroom.exe");
  // Runs between the two starts and takes away the execute permission of the file both use. The
  // first start is logged before that, so the failure belongs to the second.
  settings_.pause = [&](std::chrono::milliseconds) {
    wait_for_runs(1);
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
  };
  ::testing::internal::CaptureStderr();
  // The inner catch checks the text and rethrows, because EXPECT_THROW checks just the type; a
  // call that does not throw fails the expectation.
  EXPECT_THROW(
      {
        try {
          open_paths_in_lightroom({"/p/1.jpg"}, "/c.lrcat", settings_);
        } catch (const CommandError& e) {
          EXPECT_STREQ(e.what(), "Failed to launch Adobe Lightroom Classic: Permission denied");
          throw;
        }
      },
      CommandError);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(wait_for_runs(1).size(), 1u);
}

TEST_F(Editors, MissingEditorsAndEmptyListsFailBeforeStarting) {
  int searches = 0;
  settings_.roots = [&] {
    ++searches;
    return std::vector<fs::path>{root_.path()};
  };
  bool paused = false;
  settings_.pause = [&](std::chrono::milliseconds) { paused = true; };
  auto message_of = [](auto&& f) -> std::string {
    try {
      f();
    } catch (const CommandError& e) {
      return e.what();
    }
    return "no failure";
  };
  for (const auto* editor : {&kPhotoshop, &kCaptureOne})
    EXPECT_EQ(message_of([&] { open_paths_in(*editor, {}, settings_); }), "No files to open");
  EXPECT_EQ(message_of([&] { open_paths_in_lightroom({}, "/c.lrcat", settings_); }), "No files to open");
  // Still zero after three calls with empty lists: the list is checked before the roots are read.
  EXPECT_EQ(searches, 0);

  EXPECT_EQ(message_of([&] { open_paths_in_lightroom({"/p/a.jpg"}, "/c.lrcat", settings_); }),
            "Adobe Lightroom Classic not found. Make sure it's installed.");
  EXPECT_FALSE(paused);
  EXPECT_EQ(message_of([&] { open_paths_in(kPhotoshop, {"/p/a.jpg"}, settings_); }),
            "Photoshop not found. Make sure it's installed.");
  EXPECT_EQ(message_of([&] { open_paths_in(kCaptureOne, {"/p/a.jpg"}, settings_); }),
            "Capture One not found. Make sure it's installed.");
  EXPECT_EQ(searches, 3);
}

TEST_F(Editors, RootsComeFromTheSettingOrTheUsualPlaces) {
  {
    // The setting is split at colons and empty parts are dropped: four parts, two of them empty,
    // give two roots. Spaces inside a part are kept.
    ScopedEnv roots("PELGO_EDITOR_ROOTS", "/srv/apps::/home/x/Program Files:");
    EXPECT_EQ(program_roots(), (std::vector<fs::path>{"/srv/apps", "/home/x/Program Files"}));
  }
  TempDir home;
  // `photo` is not a fixed name, so it has to exist for its prefix to be discovered. The .wine
  // folder is not created and still has to appear among the roots.
  fs::create_directories(home / ".local/share/wineprefixes/photo");
  ScopedEnv unset("PELGO_EDITOR_ROOTS", std::nullopt);
  ScopedEnv home_env("HOME", home.path().string());
  ScopedEnv prefix("WINEPREFIX", "/games/wine");
  auto roots = program_roots();
  for (const fs::path& want :
       {fs::path("/opt"), home / ".local/share", fs::path("/games/wine/drive_c/Program Files"),
        home / ".wine/drive_c/Program Files (x86)",
        home / ".local/share/wineprefixes/photo/drive_c/Program Files"})
    EXPECT_NE(std::find(roots.begin(), roots.end(), want), roots.end()) << want;
}

TEST_F(Editors, CommandsSearchTheConfiguredRoots) {
  auto photoshop = install("Adobe/Adobe Photoshop 2025", "Photoshop.exe");
  auto capture_one = install("Capture One 23", "CaptureOne.exe");
  ScopedEnv roots("PELGO_EDITOR_ROOTS", root_.path().string());
  Registry registry;
  register_commands(registry);
  ::testing::internal::CaptureStderr();
  auto ps = registry.call("open_paths_in_photoshop", {{"paths", {"/p/a.jpg"}}}, {});
  auto c1 = registry.call("open_paths_in_capture_one", {{"paths", {"/p/b.jpg"}}}, {});
  auto lr = registry.call("open_paths_in_lightroom", {{"paths", {"/p/c.jpg"}}}, {});
  auto empty = registry.call("open_paths_in_capture_one", {{"paths", Json::array()}}, {});
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ps.value, "spawned \"" + photoshop.string() + "\" with [\"/p/a.jpg\"]");
  EXPECT_EQ(c1.value, "spawned \"" + capture_one.string() + "\" with [\"/p/b.jpg\"]");
  EXPECT_EQ(lr.error(), "Adobe Lightroom Classic not found. Make sure it's installed.");
  EXPECT_EQ(empty.error(), "No files to open");
  // Lets both scripts finish logging before the fixture removes its folders.
  EXPECT_EQ(wait_for_runs(2).size(), 2u);
}

}  // namespace
}  // namespace pelgo::files
