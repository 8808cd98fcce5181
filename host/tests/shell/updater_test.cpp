/*
 * Runs the updater's check and download_and_install against an HTTP server on loopback, after a
 * separate test of version ordering. The fixture's handlers build the feed and the package from
 * its members at each request, so a test sets version, package or signature first and calls check
 * afterwards. The release that check returns is then passed to download_and_install, sometimes
 * altered in between. Tests that reach the install look at the target file, which must hold either
 * the whole new package or the untouched old build, with nothing else left in its folder.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "minisign_fixture.hpp"
#include "shell/updater.hpp"
#include "base/testing/temp_dir.hpp"

namespace pelgo::shell::updater {
namespace {

using testing::TempDir;
using testing_minisign::KeyPair;

TEST(VersionTest, ComparesDottedVersions) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {{"0.5.3", "0.5.3", 0},       {"0.5.4", "0.5.3", 1}, {"v0.6.0", "0.5.9", 1},
               {"0.5.10", "0.5.9", 1},      {"1.0", "1.0.0", 0},   {"0.5.3-beta.1", "0.5.3", -1},
               {"0.5.3+build", "0.5.3", 0}, {"0.4.99", "0.5", -1}};
  for (const auto& c : cases) EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
  EXPECT_THROW(compare_versions("latest", "0.5.3"), std::runtime_error);
}

// A feed and its package on loopback.
struct UpdaterTest : ::testing::Test {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  KeyPair key;
  // 2 << 20 is 2,097,152 bytes, and "new build" adds 9, for 2,097,161 in all.
  std::string package = std::string(2 << 20, 'p') + "new build";
  std::string feed_version = "0.5.4";
  // Members are initialised in the order they are declared. signed_as reads key and package, and
  // feed_version is its argument, so all three must stay above this line.
  std::string signature = signed_as(feed_version);
  std::string package_path = "/pkg";
  TempDir dir;
  std::filesystem::path target = dir / "pelgo";

  void SetUp() override {
    // The feed is put together anew for each request, which lets a test change feed_version
    // between two checks without restarting the server.
    server.Get("/updater/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      nlohmann::json feed = {
          {"version", feed_version},
          {"notes", "Faster exports"},
          {"pub_date", "2026-12-01T00:00:00Z"},
          {"platforms",
           {{kPlatformKey,
             {{"url", base() + package_path}, {"signature", testing_minisign::b64(signature)}}}}}};
      res.set_content(feed.dump(), "application/json");
    });
    server.Get("/pkg", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(package, "application/octet-stream");
    });
    // Binding happens before the thread starts, so port is known by the time base() is used to
    // build addresses.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() before the loop runs would be lost and TearDown would wait forever.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // This is the content that a refused or failed update must leave in place.
    testing::write_file(target, "old build");
  }
  void TearDown() override {
    // stop() makes listen_after_bind return, which lets join() finish. Destroying a thread that
    // was not joined would end the whole test program.
    server.stop();
    thread.join();
  }
  // How releases are signed: the trusted comment names the version.
  std::string signed_as(const std::string& version) const {
    // The signature covers package as it is at this moment, so a test that changes package has to
    // sign again unless it wants a mismatch.
    return key.sign(package, true, "timestamp:1765800000\tversion:" + version);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
  std::string endpoint() const { return base() + "/updater/latest.json"; }
  int files_in_dir() const {
    // Counts the entries next to the target. The target itself is one, so a result of 1 means that
    // no partial download or backup remains.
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
  // Progress may be reported many times: received must never go down and must end at the package
  // size. The total is optional, but here the server states the length, so it has to match as
  // well.
  download_and_install(*release, "0.5.3", key.public_key_setting(), target, [&](const Progress& p) {
    EXPECT_GE(p.received, last);
    last = p.received;
    total = p.total;
  });
  EXPECT_EQ(last, package.size());
  EXPECT_EQ(total, package.size());
  EXPECT_EQ(testing::read_file(target), package);
  // The right bytes are not enough, because the installed file must also be executable by its
  // owner.
  EXPECT_TRUE((std::filesystem::status(target).permissions() & std::filesystem::perms::owner_exec) !=
              std::filesystem::perms::none);
  EXPECT_EQ(files_in_dir(), 1);
}

TEST_F(UpdaterTest, NothingNewerMeansNoOffer) {
  // An equal version and an older one both give an empty result, not an error.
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
  // Each round first restores a good package and signature, then arrange() spoils one thing. In
  // "tampered" the final 'd' becomes '!' after signing, so the length still fits but the signature
  // does not. In "wrong key" nothing served is changed; only the public key belongs to another
  // pair. arrange() must run before check, because the feed carries the signature.
  for (auto& c : cases) {
    package = std::string(2 << 20, 'p') + "new build";
    signature = signed_as("0.5.4");
    c.arrange();
    auto release = check(endpoint(), "0.5.3");
    ASSERT_TRUE(release) << c.name;
    try {
      download_and_install(*release, "0.5.3", c.public_key, target, nullptr);
      ADD_FAILURE() << c.name << " was installed";
    } catch (const std::runtime_error& e) {
      // rfind with position 0 can match only at the start, so comparing it with 0 is a prefix
      // test. The rest of the text may differ from case to case.
      EXPECT_EQ(std::string(e.what()).rfind("the update was refused: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(testing::read_file(target), "old build") << c.name;
    EXPECT_EQ(files_in_dir(), 1) << c.name;
  }
}

// Runs `f`, expecting std::runtime_error; returns its text.
template <class F>
std::string failure_of(F&& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  // No expected message begins with this text, so a call that wrongly succeeds fails the caller's
  // comparison. Exceptions of other types are not caught here and reach the test framework.
  return "(no failure)";
}

TEST_F(UpdaterTest, FeedOnlyOverHttpsOrLoopbackHttp) {
  const std::string refused = "the update feed must be fetched over https";
  // "127.0.0.1.example.com" begins like the loopback address but is an ordinary domain name, so
  // the host has to be compared as a whole. Loopback also does not excuse another scheme, as the
  // ftp case shows. The message tells which step stopped the call: the address rule or the
  // connection.
  struct Case {
    std::string endpoint;
    std::string failure;  // a prefix of the text
  } cases[] = {
      {"http://example.com/updater/latest.json", refused},
      {"http://127.0.0.1.example.com/updater/latest.json", refused},
      {"http://10.0.0.1/updater/latest.json", refused},
      {"ftp://127.0.0.1/updater/latest.json", refused},
      {"file:///etc/passwd", refused},
      {"127.0.0.1/updater/latest.json", "the update feed address is not valid"},
      // Allowed: these fail only because nothing listens there.
      {"http://localhost:1/updater/latest.json", "could not fetch the update feed"},
      {"http://[::1]:1/updater/latest.json", "could not fetch the update feed"},
      {"https://127.0.0.1:1/updater/latest.json", "could not fetch the update feed"},
  };
  for (const auto& c : cases) {
    std::string failure = failure_of([&] { check(c.endpoint, "0.5.3"); });
    EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << c.endpoint << ": " << failure;
  }
}

TEST_F(UpdaterTest, PackageOnlyOverHttpsAndNeverRedirectedToHttp) {
  // Both redirects lead to loopback http addresses that are accepted when given directly. A
  // failure therefore comes from the redirect itself and not from the rule on addresses.
  server.Get("/moved",
             [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(endpoint()); });
  server.Get("/pkg-moved",
             [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(base() + "/pkg"); });
  EXPECT_EQ(
      failure_of([&] { check(base() + "/moved", "0.5.3"); }).rfind("could not fetch the update feed", 0), 0u);

  auto release = check(endpoint(), "0.5.3");
  ASSERT_TRUE(release);
  struct Case {
    std::string url;
    std::string failure;
  } cases[] = {
      {"http://example.com/pkg", "the update package must be fetched over https"},
      {base() + "/pkg-moved", "could not fetch the update package"},
  };
  for (const auto& c : cases) {
    // Only the address changes in this copy. Version and signature stay good, so they cannot be
    // the cause of the failure.
    Release r = *release;
    r.url = c.url;
    std::string failure =
        failure_of([&] { download_and_install(r, "0.5.3", key.public_key_setting(), target, nullptr); });
    EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << c.url << ": " << failure;
    EXPECT_EQ(testing::read_file(target), "old build") << c.url;
    EXPECT_EQ(files_in_dir(), 1) << c.url;
  }
}

TEST_F(UpdaterTest, SignatureMustNameTheAnnouncedNewerVersion) {
  // "0.5.40" contains "0.5.4", so the signed version must be matched in full and not as a prefix.
  // In the last two cases signature and release agree on the version, which leaves the comparison
  // with the installed 0.5.3 as the only ground for refusal.
  struct Case {
    std::string name;
    std::string release_version;  // what the feed announces
    std::string signature;
    std::string failure;
  } cases[] = {
      {"older signed build", "0.5.4", signed_as("0.5.0"),
       "the update was refused: its signature does not name version 0.5.4"},
      {"no version named", "0.5.4", key.sign(package),
       "the update was refused: its signature does not name version 0.5.4"},
      {"a longer version", "0.5.4", signed_as("0.5.40"),
       "the update was refused: its signature does not name version 0.5.4"},
      {"rollback", "0.5.2", signed_as("0.5.2"),
       "the update was refused: version 0.5.2 is not newer than 0.5.3"},
      {"same version", "0.5.3", signed_as("0.5.3"),
       "the update was refused: version 0.5.3 is not newer than 0.5.3"},
  };
  for (const auto& c : cases) {
    signature = c.signature;
    auto release = check(endpoint(), "0.5.3");
    ASSERT_TRUE(release) << c.name;
    // The version is replaced after the check because check would offer nothing for 0.5.2 or
    // 0.5.3. This way download_and_install has to apply the version rule by itself.
    release->version = c.release_version;
    EXPECT_EQ(failure_of([&] {
                download_and_install(*release, "0.5.3", key.public_key_setting(), target, nullptr);
              }),
              c.failure)
        << c.name;
    EXPECT_EQ(testing::read_file(target), "old build") << c.name;
    EXPECT_EQ(files_in_dir(), 1) << c.name;
  }
}

TEST_F(UpdaterTest, UnreachableOrBrokenFeedsFailClearly) {
  EXPECT_THROW(check(base() + "/missing.json", "0.5.3"), std::runtime_error);
  EXPECT_THROW(check("http://127.0.0.1:1/updater/latest.json", "0.5.3"), std::runtime_error);
  EXPECT_THROW(check("", "0.5.3"), std::runtime_error);
  server.Get("/broken.json",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("{", "text/plain"); });
  try {
    // "{" is unfinished JSON. The JSON library's parse error does not derive from
    // std::runtime_error, so it must be turned into the updater's own message to be caught here.
    check(base() + "/broken.json", "0.5.3");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the update feed is not valid");
  }
}

}  // namespace
}  // namespace pelgo::shell::updater
