#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/registry.hpp"
#include "files/commands.hpp"
#include "files/temp_cleanup.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace pelgo::files {
namespace {

using pelgo::testing::TempDir;
using pelgo::testing::write_file;

class TempCleanup : public ::testing::Test {
 protected:
  TempCleanup() : root_(tmp_ / "pelgo_uploads"), outside_(tmp_ / "outside") {
    write_file(root_ / "a.jpg", "a");
    write_file(root_ / "job" / "b.jpg", "b");
    write_file(outside_ / "keep.jpg", "k");
  }
  std::string r(const std::string& rel) const { return (root_ / rel).string(); }

  TempDir tmp_;
  fs::path root_, outside_;
};

TEST_F(TempCleanup, DeletesFilesInsideTheExportFolderOnly) {
  cleanup_temp_files({r("a.jpg"), r("job/b.jpg"), r("gone.jpg"), (outside_ / "keep.jpg").string()}, root_);
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "job" / "b.jpg"));
  EXPECT_TRUE(fs::exists(outside_ / "keep.jpg"));
  EXPECT_TRUE(fs::is_directory(root_ / "job"));
  EXPECT_TRUE(fs::is_directory(root_));
}

TEST_F(TempCleanup, PathsThatEscapeThroughDotsOrLinksAreLeftAlone) {
  fs::create_symlink(outside_, root_ / "link-to-outside");
  fs::create_symlink(outside_ / "keep.jpg", root_ / "file-link.jpg");
  write_file(root_ / "job" / "c.jpg", "c");
  cleanup_temp_files(
      {
          r("../outside/keep.jpg"),
          r("job/../../outside/keep.jpg"),
          r("link-to-outside/keep.jpg"),
          r("job/../link-to-outside/./keep.jpg"),
          r("job"),                     // a folder is never removed
          r("."), r(".."), root_.string(), tmp_.path().string(),
          r("job/") ,
          r("a.jpg") + std::string(1, '\0') + "x",
          "",
          r("job/../job/c.jpg"),        // dots that stay inside are fine
          r("file-link.jpg"),           // removes the link, not its target
      },
      root_);
  EXPECT_TRUE(fs::exists(outside_ / "keep.jpg"));
  EXPECT_TRUE(fs::is_directory(root_ / "job"));
  EXPECT_TRUE(fs::exists(root_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "job" / "c.jpg"));
  EXPECT_FALSE(fs::is_symlink(root_ / "file-link.jpg"));
  EXPECT_TRUE(fs::is_directory(root_));
}

TEST_F(TempCleanup, ExportFolderReachedThroughALinkStillCounts) {
  fs::create_symlink(root_, tmp_ / "alias");
  cleanup_temp_files({(tmp_ / "alias" / "a.jpg").string()}, tmp_ / "alias");
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  // No export folder at all: nothing happens.
  EXPECT_NO_THROW(cleanup_temp_files({r("job/b.jpg")}, tmp_ / "absent"));
  EXPECT_TRUE(fs::exists(root_ / "job" / "b.jpg"));
}

TEST_F(TempCleanup, CommandUsesTheSystemTemporaryFolderAndReturnsNull) {
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp_.path().c_str(), 1);
  // Only a folder private to the user is the export folder.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ(export_temp_dir(), root_);

  Registry registry;
  register_commands(registry);
  auto out = registry.call("cleanup_temp_files", {{"paths", {r("a.jpg"), r("missing.jpg"), (outside_ / "keep.jpg").string()}}}, {});
  if (old) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");

  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_EQ(out.value, nullptr);
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  EXPECT_TRUE(fs::exists(outside_ / "keep.jpg"));
}

}  // namespace
}  // namespace pelgo::files
