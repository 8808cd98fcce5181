#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "minisign_fixture.hpp"
#include "shell/updater.hpp"
#include "support/temp_dir.hpp"

namespace pelgo::shell::updater {
namespace {

using testing::TempDir;
using testing_minisign::KeyPair;

TEST(VersionTest, ComparesDottedVersions) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {{"0.5.3", "0.5.3", 0},  {"0.5.4", "0.5.3", 1},  {"v0.6.0", "0.5.9", 1}, {"0.5.10", "0.5.9", 1},
               {"1.0", "1.0.0", 0},    {"0.5.3-beta.1", "0.5.3", -1}, {"0.5.3+build", "0.5.3", 0}, {"0.4.99", "0.5", -1}};
  for (const auto& c : cases) EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
  EXPECT_THROW(compare_versions("latest", "0.5.3"), std::runtime_error);
}

// A feed and its package on loopback.
struct UpdaterTest : ::testing::Test {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  KeyPair key;
  std::string package = std::string(2 << 20, 'p') + "new build";
  std::string signature = key.sign(package);
  std::string feed_version = "0.5.4";
  TempDir dir;
  std::filesystem::path target = dir / "pelgo";

  void SetUp() override {
    server.Get("/updater/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      nlohmann::json feed = {{"version", feed_version},
                             {"notes", "Faster exports"},
                             {"pub_date", "2026-12-01T00:00:00Z"},
                             {"platforms",
                              {{kPlatformKey,
                                {{"url", base() + "/pkg"}, {"signature", testing_minisign::b64(signature)}}}}}};
      res.set_content(feed.dump(), "application/json");
    });
    server.Get("/pkg", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(package, "application/octet-stream");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    testing::write_file(target, "old build");
  }
  void TearDown() override {
    server.stop();
    thread.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
  std::string endpoint() const { return base() + "/updater/latest.json"; }
  int files_in_dir() const {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
    return n;
  }
};

TEST_F(UpdaterTest, ANewerSignedReleaseIsDownloadedWithProgressAndInstalled) {
  auto release = check(endpoint(), "0.5.3");
  ASSERT_TRUE(release);
  EXPECT_EQ(release->version, "0.5.4");
  EXPECT_EQ(release->notes, "Faster exports");
  std::uint64_t last = 0;
  std::optional<std::uint64_t> total;
  download_and_install(*release, key.public_key_setting(), target, [&](const Progress& p) {
    EXPECT_GE(p.received, last);
    last = p.received;
    total = p.total;
  });
  EXPECT_EQ(last, package.size());
  EXPECT_EQ(total, package.size());
  EXPECT_EQ(testing::read_file(target), package);
  EXPECT_TRUE((std::filesystem::status(target).permissions() & std::filesystem::perms::owner_exec) !=
              std::filesystem::perms::none);
  EXPECT_EQ(files_in_dir(), 1);
}

TEST_F(UpdaterTest, NothingNewerMeansNoOffer) {
  feed_version = "0.5.3";
  EXPECT_FALSE(check(endpoint(), "0.5.3"));
  feed_version = "0.5.2";
  EXPECT_FALSE(check(endpoint(), "0.5.3"));
}

TEST_F(UpdaterTest, APackageThatDoesNotVerifyIsNeverInstalled) {
  KeyPair wrong;
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string public_key;
  } cases[] = {
      {"wrong key", [] {}, wrong.public_key_setting()},
      {"tampered", [this] { package.back() = '!'; }, key.public_key_setting()},
      {"malformed", [this] { signature = "untrusted comment: x\nnot base64\n"; }, key.public_key_setting()},
  };
  for (auto& c : cases) {
    package = std::string(2 << 20, 'p') + "new build";
    signature = key.sign(package);
    c.arrange();
    auto release = check(endpoint(), "0.5.3");
    ASSERT_TRUE(release) << c.name;
    try {
      download_and_install(*release, c.public_key, target, nullptr);
      ADD_FAILURE() << c.name << " was installed";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("the update was refused: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(testing::read_file(target), "old build") << c.name;
    EXPECT_EQ(files_in_dir(), 1) << c.name;
  }
}

TEST_F(UpdaterTest, UnreachableOrBrokenFeedsFailClearly) {
  EXPECT_THROW(check(base() + "/missing.json", "0.5.3"), std::runtime_error);
  EXPECT_THROW(check("http://127.0.0.1:1/updater/latest.json", "0.5.3"), std::runtime_error);
  EXPECT_THROW(check("", "0.5.3"), std::runtime_error);
  server.Get("/broken.json", [](const httplib::Request&, httplib::Response& res) { res.set_content("{", "text/plain"); });
  try {
    check(base() + "/broken.json", "0.5.3");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the update feed is not valid");
  }
}

}  // namespace
}  // namespace pelgo::shell::updater
