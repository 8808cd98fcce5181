// Single-file commands, called through the registry as the interface calls them.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/registry.hpp"
#include "files/commands.hpp"
#include "files/file_queries.hpp"
#include "files/whole_files.hpp"
#include "base/testing/temp_dir.hpp"
#include "unprivileged.hpp"

namespace fs = std::filesystem;

namespace pelgo::files {
namespace {

using pelgo::testing::TempDir;
using pelgo::testing::write_file;

// Registers the commands in a fresh registry for each test and calls them by name with JSON
// arguments. A failing command comes back as an Outcome with `ok` false and its message in
// `error()`, so tests check values instead of catching exceptions.
class FileCommands : public ::testing::Test {
 protected:
  FileCommands() { register_commands(registry_); }

  Outcome call(const std::string& name, const Json& args) { return registry_.call(name, args, {}); }
  std::string p(const std::string& name) const { return (dir_ / name).string(); }

  // A listening Unix socket at `path`; closed with the fixture.
  void make_socket(const std::string& path) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address is zeroed above, so a path shorter than `sun_path` keeps a terminating null
    // byte. bind then creates the socket file that a test tries to read.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    path.copy(addr.sun_path, path.size());
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  ~FileCommands() override {
    if (socket_ >= 0) ::close(socket_);
  }

  Registry registry_;
  TempDir dir_;
  int socket_ = -1;
};

TEST_F(FileCommands, StatFileFollowsLinksAndKeepsThePathAsGiven) {
  write_file(dir_ / "day one" / "IMG_1.CR3", std::string(1234, 'x'));
  fs::create_symlink(dir_ / "day one" / "IMG_1.CR3", dir_ / "link.cr3");

  auto out = call("stat_file", {{"path", p("day one/IMG_1.CR3")}});
  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_EQ(out.value, (Json{{"name", "IMG_1.CR3"}, {"path", p("day one/IMG_1.CR3")}, {"size", 1234}}));

  out = call("stat_file", {{"path", p("link.cr3")}});
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.value["name"], "link.cr3");
  EXPECT_EQ(out.value["size"], 1234);

  out = call("stat_file", {{"path", "/dev/null"}});
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.value, (Json{{"name", "null"}, {"path", "/dev/null"}, {"size", 0}}));

  out = call("stat_file", {{"path", p("missing.jpg")}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error(), "No such file or directory");
}

TEST_F(FileCommands, StatFileNameIsEmptyWhenNotText) {
  std::string odd = p("\xFF\xFE.jpg");
  write_file(odd, "abc");
  // The bytes 0xFF and 0xFE are not valid UTF-8, so the name is left empty while the size is still
  // reported. A root path has no last component and gives an empty name too.
  auto entry = stat_file(odd);
  EXPECT_EQ(entry.name, "");
  EXPECT_EQ(entry.size, 3u);
  EXPECT_EQ(stat_file("/").name, "");
}

TEST_F(FileCommands, PathExistsNeverFails) {
  write_file(dir_ / "a.jpg", "a");
  fs::create_symlink(dir_ / "gone.jpg", dir_ / "dangling.jpg");
  fs::create_symlink(dir_ / "loop2", dir_ / "loop1");
  fs::create_symlink(dir_ / "loop1", dir_ / "loop2");
  // Links are followed: a dangling link and two links that point at each other both give false,
  // not an error. The path with a null byte would name the existing a.jpg if it were cut at that
  // byte, so it has to be refused as a whole.
  const std::pair<std::string, bool> cases[] = {
      {p("a.jpg"), true},
      {dir_.path().string(), true},
      {p("gone.jpg"), false},
      {p("dangling.jpg"), false},
      {p("loop1"), false},
      {p("a.jpg") + std::string(1, '\0') + "x", false},
      {"", false},
  };
  for (const auto& [path, exists] : cases) {
    auto out = call("path_exists", {{"path", path}});
    ASSERT_TRUE(out.ok) << path;
    EXPECT_EQ(out.value, exists) << path;
  }
}

TEST_F(FileCommands, GetFileSizesGivesZeroForPathsThatCannotBeRead) {
  write_file(dir_ / "a.jpg", "12345");
  write_file(dir_ / "b.jpg", "");
  auto out = call("get_file_sizes", {{"paths", {p("a.jpg"), p("missing.jpg"), p("b.jpg"), p("a.jpg")}}});
  ASSERT_TRUE(out.ok);
  // Results keep the order and repeats of the input, one size per path. A missing file and an
  // empty one both give 0 and cannot be told apart from the result.
  EXPECT_EQ(out.value, Json::parse("[5, 0, 0, 5]"));
  EXPECT_EQ(call("get_file_sizes", {{"paths", Json::array()}}).value, Json::array());
}

TEST_F(FileCommands, ReadFileBytesReturnsEveryByte) {
  // All 256 values are checked because bytes from 128 up would come out negative if a signed char
  // were turned into a number directly; 200 has to return as 200, not -56.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  write_file(dir_ / "all.bin", all);
  auto out = call("read_file_bytes", {{"path", p("all.bin")}});
  ASSERT_TRUE(out.ok);
  ASSERT_EQ(out.value.size(), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(out.value[i], i);
}

TEST_F(FileCommands, ReadFileBytesFailures) {
  write_file(dir_ / "empty.jpg", "");
  ASSERT_EQ(::mkfifo(p("pipe").c_str(), 0600), 0);
  make_socket(p("sock"));
  // A pipe and a device are refused by their type, while a socket file cannot be opened at all, so
  // its message carries the system error instead.
  const std::pair<std::string, std::string> cases[] = {
      {p("empty.jpg"), "Empty file '" + p("empty.jpg") + "'"},
      {p("missing.jpg"), "Failed to read '" + p("missing.jpg") + "': No such file or directory"},
      {dir_.path().string(), "Failed to read '" + dir_.path().string() + "': Is a directory"},
      // A pipe without a writer or an endless device must not hang or exhaust memory.
      {p("pipe"), "Failed to read '" + p("pipe") + "': not a regular file"},
      {"/dev/zero", "Failed to read '/dev/zero': not a regular file"},
      {p("sock"), "Failed to read '" + p("sock") + "': No such device or address"},
  };
  for (const auto& [path, message] : cases) {
    auto out = call("read_file_bytes", {{"path", path}});
    EXPECT_FALSE(out.ok) << path;
    EXPECT_EQ(out.error(), message);
  }
}

TEST_F(FileCommands, ReadFileBytesReportsPermissionDenied) {
  write_file(dir_ / "secret.jpg", "x");
  // The check may run as another user, who has to get through the folder for the file's own
  // permission to decide.
  fs::permissions(dir_.path(), fs::perms::all);
  // There is no read bit even for the owner, so the check also holds when the tests do not run as
  // root.
  fs::permissions(dir_ / "secret.jpg", fs::perms::owner_write);
  std::string path = p("secret.jpg");
  // The outcome is returned as a bool because the check may run in a forked child, whose gtest
  // failures would not reach this process.
  EXPECT_TRUE(pelgo::testing::holds_unprivileged([&] {
    try {
      read_file_bytes(path);
    } catch (const CommandError& e) {
      return std::string(e.what()) == "Failed to read '" + path + "': Permission denied";
    }
    return false;
  }));
}

TEST_F(FileCommands, WriteBinaryFileCreatesTheFolderChainAndTruncates) {
  std::string target = p("a/b/c/page.pdf");
  auto out = call("write_binary_file", {{"path", target}, {"data", {37, 80, 68, 70, 0, 255}}});
  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_EQ(out.value, nullptr);
  // The length is given because the text holds a null byte, which would otherwise end it after
  // four characters.
  EXPECT_EQ(pelgo::testing::read_file(target), std::string("%PDF\0\xFF", 6));

  // Writing one byte over six must leave one byte; an empty list then leaves an empty file.
  ASSERT_TRUE(call("write_binary_file", {{"path", target}, {"data", {1}}}).ok);
  EXPECT_EQ(pelgo::testing::read_file(target), "\x01");
  ASSERT_TRUE(call("write_binary_file", {{"path", target}, {"data", Json::array()}}).ok);
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(FileCommands, WriteBinaryFileFailures) {
  write_file(dir_ / "plain", "x");
  ASSERT_EQ(::mkfifo(p("pipe").c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {p("plain/sub/out.bin"), "Failed to create folder: Not a directory"},
      {dir_.path().string() + "/", "Failed to write file: Is a directory"},
      // Nobody reads the pipe: refused instead of blocking forever.
      {p("pipe"), "Failed to write file: No such device or address"},
  };
  for (const auto& [path, message] : cases) {
    auto out = call("write_binary_file", {{"path", path}, {"data", {1, 2}}});
    EXPECT_FALSE(out.ok) << path;
    EXPECT_EQ(out.error(), message);
  }
  // 256 does not fit in a byte. The argument is rejected before the file is created, so not even
  // an empty x.bin is left.
  auto out = call("write_binary_file", {{"path", p("x.bin")}, {"data", {1, 256}}});
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.error().find("`data`"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "x.bin"));
}

TEST_F(FileCommands, MissingOrMistypedArgumentsNameTheArgument) {
  // Each row leaves out an argument or gives one of the wrong type, including a wrong element
  // inside a list, such as the number 1 in `paths`.
  const std::pair<std::string, Json> cases[] = {
      {"stat_file", Json::object()},
      {"path_exists", {{"path", 5}}},
      {"read_file_bytes", Json::object()},
      {"write_binary_file", {{"path", "x"}}},
      {"get_file_sizes", {{"paths", "not a list"}}},
      {"collect_upload_paths", Json::object()},
      {"cleanup_temp_files", {{"paths", {1}}}},
      {"open_files_dialog", Json::object()},
      {"open_folder_dialog", {{"windowLabel", 3}}},
      {"open_lrcat_file_dialog", {{"windowLabel", true}}},
      {"open_paths_in_lightroom", {{"paths", {"a.jpg"}}, {"catalog", 1}}},
      {"open_paths_in_photoshop", Json::object()},
      {"open_paths_in_capture_one", {{"paths", {{"a"}}}}},
  };
  for (const auto& [name, args] : cases) {
    auto out = call(name, args);
    EXPECT_FALSE(out.ok) << name;
    EXPECT_NE(out.error().find("for command `" + name + "`"), std::string::npos) << out.error();
  }
}

}  // namespace
}  // namespace pelgo::files
