/*
 * Checks how given files and folders become a sorted list of uploadable entries with name, path
 * and size. The fixture's tests build a small tree in a temporary folder and mostly compare the
 * whole result, so extra entries fail as well as missing ones. Given paths and entries met inside
 * a folder follow different rules for links and special files, and two tests put both side by
 * side. The last test takes the same route through the registry and compares the JSON.
 */
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/registry.hpp"
#include "files/commands.hpp"
#include "files/upload_paths.hpp"
#include "base/testing/temp_dir.hpp"
#include "unprivileged.hpp"

namespace fs = std::filesystem;

namespace pelgo::files {
namespace {

using pelgo::testing::TempDir;
using pelgo::testing::write_file;

class UploadPaths : public ::testing::Test {
 protected:
  std::string p(const std::string& rel) const { return (dir_ / rel).string(); }
  // Only the paths, for compact expectations.
  static std::vector<std::string> paths_of(const std::vector<FileEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.path);
    return out;
  }
  TempDir dir_;
};

TEST(UploadExtensions, AllTypesInAnyCaseAndNothingElse) {
  for (const char* ext :
       {"jpg", "jpeg", "png", "gif", "webp", "avif", "heic", "heif", "tif", "tiff", "bmp", "psd", "cr2",
        "cr3", "crw",  "nef", "nrw", "arw",  "srf",  "sr2",  "srw",  "raf", "orf",  "raw", "rw2", "rwl",
        "rwz", "pef",  "ptx", "dng", "3fr",  "fff",  "iiq",  "dcr",  "kdc", "mrw",  "x3f", "erf", "mef",
        "mos", "bay",  "mp4", "mov", "avi",  "mkv",  "webm", "JPG",  "Cr3", "WEBM"})
    EXPECT_TRUE(is_upload_extension(ext)) << ext;
  // Extensions come without the dot. The rejected ones include near misses such as jp and jpgx, so
  // matching by prefix would fail here.
  for (const char* ext : {"", "txt", "jpgx", "jp", "xmp", "jpeg2", "mp3", "\xC3\xA9"})
    EXPECT_FALSE(is_upload_extension(ext)) << ext;
}

TEST_F(UploadPaths, FolderWalkSkipsHiddenFilesButEntersHiddenFolders) {
  write_file(dir_ / "a.JPG", "aaaa");
  write_file(dir_ / ".b.jpg", "b");
  write_file(dir_ / "c.txt", "c");
  write_file(dir_ / "d", "d");
  write_file(dir_ / ".cache" / "e.nef", "eeeeeeee");
  write_file(dir_ / "f.", "f");
  auto entries = collect_upload_paths({dir_.path().string()});
  // `.cache/e.nef` comes first because a dot (0x2E) sorts before `a` (0x61). `d` has no extension
  // and `f.` an empty one, so neither is listed.
  std::vector<FileEntry> want{{"e.nef", p(".cache/e.nef"), 8}, {"a.JPG", p("a.JPG"), 4}};
  EXPECT_EQ(entries, want);
}

TEST_F(UploadPaths, SortsByUtf8BytesAndKeepsDuplicates) {
  for (const char* name : {"z.jpg", "\xC3\xA4.jpg", "a.jpg", "Z.jpg", "a b.jpg", "x/1.jpg", "x1.jpg"})
    write_file(dir_ / name, "1");
  // Given in reverse, with one file both directly and through its folder, and one twice.
  auto entries = collect_upload_paths({p("z.jpg"), dir_.path().string(), p("a.jpg"), p("z.jpg")});
  // Bytes decide: Z (0x5A) before a, a space (0x20) before a dot, a slash (0x2F) before 1 (0x31),
  // and the two-byte ä last. Seven files from the folder plus three given directly make ten
  // entries, with z.jpg three times.
  EXPECT_EQ(paths_of(entries),
            (std::vector<std::string>{p("Z.jpg"), p("a b.jpg"), p("a.jpg"), p("a.jpg"), p("x/1.jpg"),
                                      p("x1.jpg"), p("z.jpg"), p("z.jpg"), p("z.jpg"), p("\xC3\xA4.jpg")}));
}

TEST_F(UploadPaths, GivenFilesAreCheckedByNameAndMissingPathsAreSkipped) {
  write_file(dir_ / "IMG.DNG", "123");
  write_file(dir_ / ".hidden.jpg", "1");
  write_file(dir_ / "notes.txt", "1");
  // A hidden file is skipped even when named directly, and a path with a trailing null byte is not
  // taken for IMG.DNG.
  auto entries = collect_upload_paths({p("missing.jpg"), p("IMG.DNG"), p(".hidden.jpg"), p("notes.txt"), "",
                                       p("IMG.DNG") + std::string(1, '\0')});
  EXPECT_EQ(entries, (std::vector<FileEntry>{{"IMG.DNG", p("IMG.DNG"), 3}}));
  EXPECT_TRUE(collect_upload_paths({p("nothing-here")}).empty());
}

TEST_F(UploadPaths, LinksInsideFoldersAreNotFollowedButGivenLinksAre) {
  TempDir outside;
  write_file(outside / "elsewhere.jpg", "12");
  write_file(outside / "sub" / "deep.jpg", "1");
  write_file(dir_ / "in" / "own.jpg", "1");
  fs::create_symlink(outside / "elsewhere.jpg", dir_ / "in" / "link.jpg");
  fs::create_symlink(outside / "sub", dir_ / "in" / "linked-folder");
  fs::create_symlink(dir_ / "in", dir_ / "in" / "loop");  // would never end if followed
  fs::create_symlink(dir_ / "in" / "self.jpg", dir_ / "in" / "self.jpg.tmp");
  EXPECT_EQ(paths_of(collect_upload_paths({p("in")})), std::vector<std::string>{p("in/own.jpg")});

  fs::create_symlink(outside / "elsewhere.jpg", dir_ / "given.jpg");
  fs::create_symlink(outside / "sub", dir_ / "given-folder");
  fs::create_symlink(dir_ / "loop-b", dir_ / "loop-a.jpg");
  fs::create_symlink(dir_ / "loop-a.jpg", dir_ / "loop-b");
  auto entries = collect_upload_paths({p("given.jpg"), p("given-folder"), p("loop-a.jpg")});
  // The entries carry the path through the link, not the target's path, and the size of the
  // target. A link cycle is skipped like a missing file.
  EXPECT_EQ(entries, (std::vector<FileEntry>{{"deep.jpg", p("given-folder/deep.jpg"), 1},
                                             {"given.jpg", p("given.jpg"), 2}}));
}

TEST_F(UploadPaths, NamesThatAreNotTextAreSkippedAndFolderPathsAreReplaced) {
  write_file(dir_ / "\xFF.jpg", "1");
  write_file(dir_ / "ok.\xFF", "1");
  write_file(dir_ / "bad\xFE" / "inside.jpg", "12345");
  auto entries = collect_upload_paths({dir_.path().string()});
  // File names that are not valid UTF-8 are left out, but in a folder name the bad byte is
  // replaced by U+FFFD (bytes EF BF BD). The size of 5 still comes from the real file.
  EXPECT_EQ(entries, (std::vector<FileEntry>{{"inside.jpg", p("bad\xEF\xBF\xBD/inside.jpg"), 5}}));
  EXPECT_NO_THROW(Json(entries.front().path).dump());
}

TEST_F(UploadPaths, SpecialFilesAreSkippedWhenGivenAndConsideredInsideFolders) {
  ASSERT_EQ(::mkfifo(p("clip.mp4").c_str(), 0600), 0);
  write_file(dir_ / "real.mp4", "123");
  // Given directly only regular files count; inside a folder every non-folder, non-link entry does.
  EXPECT_TRUE(collect_upload_paths({p("clip.mp4"), "/dev/null"}).empty());
  EXPECT_EQ(collect_upload_paths({dir_.path().string()}),
            (std::vector<FileEntry>{{"clip.mp4", p("clip.mp4"), 0}, {"real.mp4", p("real.mp4"), 3}}));
}

TEST_F(UploadPaths, UnreadableFoldersAreSkippedAndTheRestIsListed) {
  write_file(dir_ / "open" / "a.jpg", "1");
  write_file(dir_ / "locked" / "b.jpg", "1");
  // The check may run as another user, who needs access to the outer folder and `open` for
  // `locked` to be the one obstacle.
  fs::permissions(dir_.path(), fs::perms::all);
  fs::permissions(dir_ / "open", fs::perms::all);
  fs::permissions(dir_ / "locked", fs::perms::none);
  std::string root = dir_.path().string();
  std::string want = p("open/a.jpg");
  EXPECT_TRUE(pelgo::testing::holds_unprivileged([&] {
    auto entries = collect_upload_paths({root});
    return entries.size() == 1 && entries[0].path == want && collect_upload_paths({root + "/locked"}).empty();
  }));
}

TEST_F(UploadPaths, DeepTreesAreWalkedCompletely) {
  fs::path deep = dir_.path();
  for (int i = 0; i < 300; ++i) deep /= "d";
  write_file(deep / "bottom.jpg", "1");
  // The slash at the end must not be doubled in the path that comes back.
  auto entries = collect_upload_paths({dir_.path().string() + "/"});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, (deep / "bottom.jpg").string());
}

TEST_F(UploadPaths, CommandReturnsFileEntries) {
  write_file(dir_ / "a.jpg", "12");
  Registry registry;
  register_commands(registry);
  auto out = registry.call("collect_upload_paths", {{"paths", {dir_.path().string(), p("missing")}}}, {});
  ASSERT_TRUE(out.ok) << out.error();
  // The missing path is dropped without an error, and each entry is an object with name, path and
  // size.
  EXPECT_EQ(out.value, Json::parse(R"([{"name":"a.jpg","path":")" + p("a.jpg") + R"(","size":2}])"));
}

}  // namespace
}  // namespace pelgo::files
