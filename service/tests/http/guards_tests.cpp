// What keeps other local users and web pages out of the service and its data: the Host
// check, JSON bodies only as JSON, the cap on event streams (which must never starve the
// other requests), and owner-only files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/sse_reader.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

TEST(GuardsTest, OnlyRequestsAddressedToTheServiceByItsOwnNamesAreServed) {
  TestService svc(std::nullopt, false, [](Options& o) { o.public_hosts = {"studio.example.com"}; });
  Session ada = svc.account("Ada", "ada@example.com");
  const std::string port = std::to_string(svc.server().port());
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:" + port, 200},
      {"localhost:" + port, 200},
      {"LocalHost:" + port, 200},
      {"studio.example.com", 200},
      {"rebound.attacker.example:" + port, 421},  // a web page's own name pointed at 127.0.0.1
      {"127.0.0.1:1", 421},
      {"127.0.0.1", 421},
      {"studio.example.com.attacker.example", 421},
      {"", 421},
  };
  for (const auto& c : cases) {
    auto me = svc.request("GET", "/me", {}, ada.token, {}, {{"Host", c.host}});
    EXPECT_EQ(me.status, c.status) << c.host;
    // Public routes and preflights are refused alike.
    auto page =
        svc.request("GET", "/auth/google/start?redirect_scheme=pelgo", {}, {}, {}, {{"Host", c.host}});
    EXPECT_EQ(page.status == 421, c.status == 421) << c.host;
    auto preflight = svc.request(
        "OPTIONS", "/me", {}, {}, {},
        {{"Host", c.host}, {"Origin", "app://localhost"}, {"Access-Control-Request-Method", "GET"}});
    EXPECT_EQ(preflight.status, c.status == 421 ? 421 : 204) << c.host;
  }
  auto refused = svc.request("GET", "/me", {}, ada.token, {}, {{"Host", "evil.example"}});
  EXPECT_TRUE(refused.json().contains("error"));
}

// A page on any site may post text/plain or form bodies here without asking first.
TEST(GuardsTest, JsonBodiesAreReadOnlyWhenSentAsJson) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com");
  const std::string body = Json{{"refresh_token", ada.refresh_token}}.dump();
  for (std::string type : {"text/plain", "text/plain; charset=utf-8", "application/x-www-form-urlencoded",
                           "application/jsonp", ""}) {
    auto r = svc.request("POST", "/auth/refresh", body, {}, type);
    EXPECT_EQ(r.status, 415) << type;
    EXPECT_TRUE(r.json().contains("error")) << type;
  }
  auto invite =
      svc.request("POST", "/team-members/invites/accept", R"({"token":"x"})", ada.token, "text/plain");
  EXPECT_EQ(invite.status, 415);
  // Nothing was spent: the refresh token still rotates, sent properly.
  EXPECT_EQ(svc.request("POST", "/auth/refresh", body, {}, "Application/JSON; charset=utf-8").status, 200);
}

TEST(GuardsTest, EventStreamsAreCappedPerAccountAndNeverHoldTheWorkers) {
  // Two workers for ordinary requests, and more open streams than that.
  TestService svc(std::nullopt, false, [](Options& o) { o.worker_threads = 2; });
  Session ada = svc.account("Ada", "ada@example.com");
  Session bob = svc.account("Bob", "bob@example.com");
  std::vector<std::unique_ptr<SseReader>> streams;
  for (const Session* who : {&ada, &ada, &ada, &ada, &bob, &bob, &bob}) {
    streams.push_back(std::make_unique<SseReader>(svc.server().port(), who->token));
    ASSERT_TRUE(streams.back()->wait_for(": connected")) << streams.size();
  }
  SseReader fifth(svc.server().port(), ada.token);
  EXPECT_FALSE(fifth.wait_for(": connected"));
  EXPECT_EQ(fifth.status(), 429);
  EXPECT_NE(fifth.text().find("Too many open notification streams"), std::string::npos);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(svc.get("/me", bob.token).status, 200);

  // A stream that ends frees its place (once the service notices at its next write).
  streams.front().reset();
  bool reconnected = false;
  for (int attempt = 0; attempt < 50 && !reconnected; ++attempt) {
    SseReader again(svc.server().port(), ada.token);
    reconnected = again.wait_for(": connected");
    if (!reconnected) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(reconnected);
}

TEST(GuardsTest, TheDataFolderAndTheDatabaseBelongToTheOwnerAlone) {
  TempDir parent;
  TestService svc(parent.path() / "data");
  svc.account("Ada", "ada@example.com");  // writes, so the WAL files exist
  auto mode = [](const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
  };
  EXPECT_EQ(mode(svc.data_dir()), 0700u);
  for (const char* file : {"service.db", "service.db-wal", "service.db-shm", "service.key"})
    EXPECT_EQ(mode(svc.data_dir() / file), 0600u) << file;
}

}  // namespace
}  // namespace pelgo::service::testing
