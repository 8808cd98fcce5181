/*
 * Checks the key-value store and the window geometry file, both of which keep JSON on disk. The
 * tests write through one object and read through a second one opened on the same path, so a value
 * held only in memory would not pass. They also cover what happens when the file cannot be parsed
 * and, for the key-value store, when its folder refuses writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/store.hpp"
#include "shell/window_state.hpp"
#include "base/testing/temp_dir.hpp"

namespace pelgo::shell {
namespace {

using testing::TempDir;

TEST(KeyValueStoreTest, EveryWriteIsOnDiskForTheNextStartAndReadableByTheUserOnly) {
  TempDir dir;
  // The folder "sub" does not exist yet, so the store has to create it.
  auto file = dir / "sub" / "pelgo-data.json";
  {
    KeyValueStore store(file);
    store.set("auth_tokens", {{"token", "a"}, {"refreshToken", "b"}});
    store.set("theme", "dark");
    store.set("theme", "light");
    store.set("gone", 1);
    // remove() tells whether the key was there: true the first time, false once it is gone.
    EXPECT_TRUE(store.remove("gone"));
    EXPECT_FALSE(store.remove("gone"));
  }
  KeyValueStore reopened(file);
  EXPECT_EQ(reopened.get("theme"), nlohmann::json("light"));
  EXPECT_EQ(reopened.get("auth_tokens")->at("refreshToken"), "b");
  EXPECT_FALSE(reopened.get("gone"));
  EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"auth_tokens", "theme"}));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions. 0600 is read and
  // write for the owner and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  // Nothing but the store itself is left in its folder (no temporary files).
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
  reopened.clear();
  EXPECT_TRUE(KeyValueStore(file).keys().empty());
}

TEST(KeyValueStoreTest, ACorruptFileIsSetAsideNotLost) {
  TempDir dir;
  auto file = dir / "pelgo-data.json";
  // The text ends before its value, so it cannot be parsed. The store must start empty, keep these
  // exact bytes under the .corrupt name, and still be able to save under the normal name.
  testing::write_file(file, "{\"half\": ");
  KeyValueStore store(file);
  EXPECT_TRUE(store.keys().empty());
  EXPECT_EQ(testing::read_file(dir / "pelgo-data.json.corrupt"), "{\"half\": ");
  store.set("k", 1);
  EXPECT_EQ(KeyValueStore(file).get("k"), nlohmann::json(1));
}

TEST(KeyValueStoreTest, AFailedWriteSaysSoAndKeepsTheOldFile) {
  TempDir dir;
  auto file = dir / "ro" / "pelgo-data.json";
  KeyValueStore store(file);
  store.set("k", 1);
  // The folder loses its write permission while the file in it stays writable by its owner. The
  // failure expected below thus means that saving needs a new entry in the folder and does not
  // overwrite the file in place.
  std::filesystem::permissions(dir / "ro",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_THROW(store.set("k", 2), std::runtime_error);
    EXPECT_EQ(KeyValueStore(file).get("k"), nlohmann::json(1));
  }
}

TEST(WindowStateTest, GeometryIsRememberedPerLabelAcrossStarts) {
  TempDir dir;
  auto file = dir / ".window-state.json";
  {
    WindowStateFile state(file);
    EXPECT_FALSE(state.get("main"));
    state.put("main", {10, 20, 1200, 800, true, true, true, false});
    state.put("album-editor", {0, 0, 1280, 860, false, false, true, true});
  }
  WindowStateFile again(file);
  auto main = again.get("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->x, 10);
  EXPECT_EQ(main->width, 1200);
  EXPECT_TRUE(main->maximized);
  EXPECT_TRUE(again.get("album-editor")->fullscreen);
  testing::write_file(file, "not json");
  // An unreadable geometry file counts as nothing remembered and does not throw.
  EXPECT_FALSE(WindowStateFile(file).get("main"));
}

}  // namespace
}  // namespace pelgo::shell
