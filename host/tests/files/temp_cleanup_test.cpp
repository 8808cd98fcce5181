/*
 * Checks the deletion of temporary upload files, called directly with a folder and through the
 * registry with the folder found from TMPDIR. Each test starts from a temporary folder that holds
 * an export folder with two files and a neighbour folder whose file must survive. One group of
 * tests deletes listed paths, the other sweeps the export folder except for a keep list and recent
 * files. The command tests change TMPDIR for the whole process, so they put it back before any
 * assertion that can end the test.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/registry.hpp"
#include "files/commands.hpp"
#include "files/temp_cleanup.hpp"
#include "base/testing/temp_dir.hpp"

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
  // A missing file is passed over, and a folder stays even when its last file is deleted.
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
  // Dots and links are resolved before a path is compared with the folder:
  // job/../../outside/keep.jpg ends in the neighbour folder and is left alone, while
  // job/../job/c.jpg ends inside and is deleted. The path with a null byte would name a.jpg if cut
  // there, so a.jpg has to survive.
  cleanup_temp_files(
      {
          r("../outside/keep.jpg"), r("job/../../outside/keep.jpg"), r("link-to-outside/keep.jpg"),
          r("job/../link-to-outside/./keep.jpg"),
          r("job"),  // a folder is never removed
          r("."), r(".."), root_.string(), tmp_.path().string(), r("job/"),
          r("a.jpg") + std::string(1, '\0') + "x", "",
          r("job/../job/c.jpg"),  // dots that stay inside are fine
          r("file-link.jpg"),     // removes the link, not its target
      },
      root_);
  EXPECT_TRUE(fs::exists(outside_ / "keep.jpg"));
  EXPECT_TRUE(fs::is_directory(root_ / "job"));
  EXPECT_TRUE(fs::exists(root_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "job" / "c.jpg"));
  // is_symlink looks at the link itself; exists would follow it to the target.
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
  // Copied because setenv may invalidate the pointer from getenv; `old` is later used just to tell
  // whether the variable was set.
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp_.path().c_str(), 1);
  // Only a folder private to the user is the export folder.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ(export_temp_dir(), root_);

  Registry registry;
  register_commands(registry);
  auto out = registry.call("cleanup_temp_files",
                           {{"paths", {r("a.jpg"), r("missing.jpg"), (outside_ / "keep.jpg").string()}}}, {});
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");

  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_EQ(out.value, nullptr);
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  EXPECT_TRUE(fs::exists(outside_ / "keep.jpg"));
}

TEST_F(TempCleanup, SweepRemovesWhatNoUploadKeepsAndNothingWrittenSinceTheCut) {
  write_file(root_ / "kept.jpg", "k");
  write_file(root_ / "kept-by-alias.jpg", "k");
  write_file(root_ / "left_r-large.jpg", "r");
  fs::create_symlink(outside_ / "keep.jpg", root_ / "link.jpg");
  fs::create_symlink(root_, tmp_ / "alias");
  // The cut lies 5 seconds ahead, so the files written up to here count as old; fresh.jpg is set
  // 60 seconds ahead and lies past it.
  const auto cut = std::chrono::system_clock::now() + std::chrono::seconds(5);
  write_file(root_ / "fresh.jpg", "f");
  fs::last_write_time(root_ / "fresh.jpg", fs::file_time_type::clock::now() + std::chrono::seconds(60));

  // Keeping the target of link.jpg does not keep the link, and the null-byte path does not protect
  // a.jpg. The path through `alias` does protect its file, so kept paths are not compared merely
  // as they are spelled.
  EXPECT_EQ(sweep_temp_files({r("kept.jpg"), (tmp_ / "alias" / "kept-by-alias.jpg").string(), r("job/b.jpg"),
                              (outside_ / "keep.jpg").string(), "", r("a.jpg") + std::string(1, '\0')},
                             root_, cut),
            3u);  // a.jpg, left_r-large.jpg and the link
  EXPECT_TRUE(fs::exists(root_ / "kept.jpg"));
  EXPECT_TRUE(fs::exists(root_ / "kept-by-alias.jpg"));
  EXPECT_TRUE(fs::exists(root_ / "fresh.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "left_r-large.jpg"));
  EXPECT_FALSE(fs::is_symlink(root_ / "link.jpg"));
  EXPECT_TRUE(fs::exists(outside_ / "keep.jpg"));
  EXPECT_TRUE(fs::exists(root_ / "job" / "b.jpg"));  // only the folder's own files
  EXPECT_EQ(sweep_temp_files({}, tmp_ / "absent", cut), 0u);
}

TEST_F(TempCleanup, SweepCommandSparesThisRunsFilesAndNeedsTheKeepList) {
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp_.path().c_str(), 1);
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace);
  // One hour ago is well before this process started, so this file falls to the sweep.
  fs::last_write_time(root_ / "a.jpg", fs::file_time_type::clock::now() - std::chrono::hours(1));
  write_file(root_ / "made-now.jpg", "n");

  Registry registry;
  register_commands(registry);
  auto out = registry.call("sweep_temp_files", {{"keep", Json::array()}}, {});
  // A missing list must be an error: taken as an empty one, it would let the sweep delete files
  // that are still needed.
  auto missing = registry.call("sweep_temp_files", Json::object(), {});
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");

  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_EQ(out.value, 1);
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  EXPECT_TRUE(fs::exists(root_ / "made-now.jpg"));  // written after this process started
  ASSERT_FALSE(missing.ok);
  EXPECT_NE(missing.error().find("keep"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace pelgo::files
