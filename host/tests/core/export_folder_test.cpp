// The private export folder: where it is made, when a planted or shared one is refused, and
// how files are created in it.
#include "core/export_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "base/testing/temp_dir.hpp"

namespace fs = std::filesystem;

namespace pelgo::export_folder {
namespace {

using pelgo::testing::TempDir;

// Sets or unsets an environment variable for a scope and puts the earlier state back at the end,
// including the state of not being set at all.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    set(value);
  }
  ~ScopedEnv() { set(saved_); }
  void set(const std::optional<std::string>& value) {
    if (value)
      ::setenv(name_, value->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the fixture passes string
  // literals.
  const char* name_;
  std::optional<std::string> saved_;
};

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  // lstat looks at a link itself and not at its target. A missing path gives 0, which fails every
  // mode check in these tests.
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class ExportFolder : public ::testing::Test {
 protected:
  // Order matters: the folders come before the variables that take their paths, and on destruction
  // the variables are restored before the folders go.
  TempDir tmp, runtime, elsewhere;
  ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  ScopedEnv xdg{"XDG_RUNTIME_DIR", runtime.path().string()};
  fs::path shared = tmp / kName;
  fs::path own = runtime / kName;
};

// Each row plants something at the shared path and checks whether path() takes that folder or
// falls back to the one under XDG_RUNTIME_DIR. Whichever is chosen must be a real directory with
// mode 0700.
TEST_F(ExportFolder, SharedFolderUsedOnlyWhenPrivate) {
  struct Case {
    const char* name;
    std::function<void()> plant;  // what is at $TMPDIR/pelgo_uploads before
    bool uses_shared;
    bool needs_root = false;
  } cases[] = {
      {"nothing yet", [] {}, true},
      {"our private folder",
       [&] {
         fs::create_directory(shared);
         ::chmod(shared.c_str(), 0700);
       },
       true},
      {"a link to a private folder", [&] { fs::create_directory_symlink(elsewhere.path(), shared); }, false},
      {"a dangling link", [&] { fs::create_directory_symlink(elsewhere / "none", shared); }, false},
      {"a folder open to others",
       [&] {
         // The explicit chmod is needed because the umask limits the mode that create_directory
         // gives.
         fs::create_directory(shared);
         ::chmod(shared.c_str(), 0777);
       },
       false},
      {"a file", [&] { pelgo::testing::write_file(shared, "x"); }, false},
      {"another user's folder",
       [&] {
         fs::create_directory(shared);
         ::chmod(shared.c_str(), 0700);
         // A failed ASSERT leaves only this lambda; the loop still goes on to the checks below.
         ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
       },
       false, true},
  };
  for (const auto& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;  // only root can give a folder away
    // Clears both candidates so that no row sees the last one's folder. remove_all deletes a link
    // without touching its target.
    fs::remove_all(shared);
    fs::remove_all(own);
    c.plant();
    fs::path chosen = path();
    EXPECT_EQ(chosen, c.uses_shared ? shared : own) << c.name;
    // symlink_status doesn't follow links, so a link to a directory would fail here.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(chosen))) << c.name;
    EXPECT_EQ(mode_of(chosen), 0700u) << c.name;
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << c.name << ": something was made through the link";
  }
}

// With the shared path a link in every row, the fallback decides, and the error must give the
// reason for both places.
TEST_F(ExportFolder, RefusedWithoutAUsableRuntimeFolder) {
  fs::create_directory_symlink(elsewhere.path(), shared);
  struct Case {
    const char* name;
    std::optional<std::string> runtime_dir;
    std::string reason;
  } cases[] = {
      {"unset", std::nullopt,
       "'" + shared.string() + "' is a link, and there is no $XDG_RUNTIME_DIR to use instead"},
      {"relative", "run/user",
       "'" + shared.string() + "' is a link, and there is no $XDG_RUNTIME_DIR to use instead"},
      {"planted too", runtime.path().string(),
       "'" + shared.string() + "' is a link, and '" + own.string() + "' is a link"},
  };
  // Present for all rows, but only the last points the variable at it; the unset and relative
  // values are turned down before this link matters.
  fs::create_directory_symlink(elsewhere.path(), own);
  for (const auto& c : cases) {
    xdg.set(c.runtime_dir);
    try {
      path();
      ADD_FAILURE() << c.name << ": a folder was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.reason) << c.name;
    }
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST_F(ExportFolder, FilesAreCreatedNewAndPrivate) {
  fs::path dir = path();
  // An empty string means success; otherwise the return value is the error text.
  EXPECT_EQ(write_new_file(dir / "a.jpg", {1, 2, 3}), "");
  EXPECT_EQ(pelgo::testing::read_file(dir / "a.jpg"), std::string("\x01\x02\x03", 3));
  EXPECT_EQ(mode_of(dir / "a.jpg"), 0600u);

  pelgo::testing::write_file(elsewhere / "target.jpg", "keep");
  fs::create_symlink(elsewhere / "target.jpg", dir / "link.jpg");
  // The target doesn't exist, so a check that follows links would see a free name and create
  // new.jpg outside the folder.
  fs::create_symlink(elsewhere / "new.jpg", dir / "dangling.jpg");
  struct Case {
    const char* name;
    fs::path file;
  } refused[] = {{"an existing file", dir / "a.jpg"},
                 {"a link", dir / "link.jpg"},
                 {"a dangling link", dir / "dangling.jpg"}};
  for (const auto& c : refused) EXPECT_EQ(write_new_file(c.file, {9}), "File exists") << c.name;
  // The refusals must also leave the old contents alone: a file truncated before the error would
  // show up here.
  EXPECT_EQ(pelgo::testing::read_file(dir / "a.jpg"), std::string("\x01\x02\x03", 3));
  EXPECT_EQ(pelgo::testing::read_file(elsewhere / "target.jpg"), "keep");
  EXPECT_FALSE(fs::exists(elsewhere / "new.jpg"));
}

}  // namespace
}  // namespace pelgo::export_folder
