// Request handling common to every route: error bodies, bad input, injected faults and
// holds, the update feed, and the test control interface being off by default.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "http/paging.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Exercises behaviour shared by the routes by sending requests to a live service and checking the
// status and the error body. The fixture signs in one account per test, while the hold tests build
// their own services because they need a single worker or must stop the service midway. Faults and
// holds are set up through the control routes first and then met by ordinary requests, so the
// order of calls decides which request is hit. The paging test calls the parser directly, without
// a server.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override { ada = svc.account("Ada", "ada@example.com"); }
  void expect_error(const Reply& r, int status, const std::string& context) {
    EXPECT_EQ(r.status, status) << context << ": " << r.body;
    Json body = r.json();
    // The object check must come first: indexing a JSON array or string by key throws. A missing
    // "error" becomes null in this local copy and fails the string check.
    EXPECT_TRUE(body.is_object() && body["error"].is_string() && !body["error"].get<std::string>().empty())
        << context << ": " << r.body;
  }
  TestService svc;
  Session ada;
};

TEST_F(HttpTest, UnknownRoutesAndMethodsAnswerWithTheErrorBody) {
  expect_error(svc.get("/no/such/route", ada.token), 404, "GET");
  expect_error(svc.request("POST", "/no/such/route", "{}", ada.token), 404, "POST");
  // The path exists but not for this method, hence 405 where an unknown path gives 404.
  expect_error(svc.request("DELETE", "/me", "", ada.token), 405, "DELETE /me");
  expect_error(svc.request("PUT", "/notifications/read-all", "{}", ada.token), 405, "PUT read-all");
}

TEST_F(HttpTest, MalformedOrMistypedBodiesAreA400NamingTheProblem) {
  // The cases fail at successive stages: text that does not parse, an empty body, JSON that is not
  // an object, then a field that is missing or of the wrong type.
  struct Case {
    std::string path, body, message_part;
  } cases[] = {
      {"/auth/refresh", "{not json", "valid JSON"},
      {"/auth/refresh", "", "JSON body"},
      {"/auth/refresh", "[1,2]", "object"},
      {"/auth/refresh", R"({"refresh_token": 42})", "'refresh_token'"},
      {"/auth/refresh", R"({})", "'refresh_token'"},
      {"/auth/exchange", R"({"code": ["a"]})", "'code'"},
      {"/team-members/invites/accept", R"({"token": {"a": 1}})", "'token'"},
  };
  for (const auto& c : cases) {
    auto r = svc.request("POST", c.path, c.body, ada.token);
    expect_error(r, 400, c.path + " " + c.body);
    EXPECT_NE(r.json().value("error", "").find(c.message_part), std::string::npos) << r.body;
  }
  expect_error(svc.request("PATCH", "/notifications/preferences", "{\"desktop\":", ada.token), 400,
               "truncated");
}

TEST_F(HttpTest, OversizedBodiesAreRefusedAndTheServiceCarriesOn) {
  // 2 << 20 is 2097152 letters, and the JSON around them adds 20 bytes.
  std::string big = "{\"refresh_token\":\"" + std::string(2 << 20, 'a') + "\"}";
  expect_error(svc.request("POST", "/auth/refresh", big), 413, "declared length");
  // Without a declared length the limit holds while reading.
  auto c = svc.client();
  // This overload is given no length, so the client sends the body chunked and the service cannot
  // refuse it from a header.
  auto chunked = c.Post(
      "/auth/refresh",
      [&](std::size_t offset, httplib::DataSink& sink) {
        // done() ends the chunked body. With full writes of 65536 bytes, 32 calls send 2097152
        // bytes, the next sends the remaining 20, and the one after that ends here.
        if (offset >= big.size()) {
          sink.done();
          return true;
        }
        return sink.write(big.data() + offset, std::min<std::size_t>(64 * 1024, big.size() - offset));
      },
      "application/json");
  ASSERT_TRUE(chunked);
  EXPECT_EQ(chunked->status, 413);
  EXPECT_EQ(svc.get("/me", ada.token).status, 200);
}

TEST_F(HttpTest, InjectedFaultsHitOnlyTheNextMatchingRequest) {
  ASSERT_EQ(svc.json_request("POST", "/__test/faults", {{"method", "GET"}, {"path", "/me"}, {"status", 503}})
                .status,
            204);
  // The rule gave no "times", so it is spent by this one request and the next gets through.
  expect_error(svc.get("/me", ada.token), 503, "injected");
  EXPECT_EQ(svc.get("/me", ada.token).status, 200);

  // The rule's path is only the start of the requested one and still matches it.
  ASSERT_EQ(
      svc.json_request("POST", "/__test/faults", {{"path", "/updater/"}, {"dropAfterBytes", 10}}).status,
      204);
  auto c = svc.client();
  std::string partial;
  auto cut = c.Get("/updater/latest.json", [&](const char* d, std::size_t n) {
    partial.append(d, n);
    return true;
  });
  EXPECT_FALSE(cut);  // the connection died mid-body
  // An upper bound, as the connection may break before all ten bytes have reached the callback.
  EXPECT_LE(partial.size(), 10u);
  EXPECT_EQ(svc.get("/updater/latest.json").status, 200);

  // A stall on its own delays the request but leaves its answer as it was; "times" lets the rule
  // serve both requests below.
  ASSERT_EQ(
      svc.json_request("POST", "/__test/faults", {{"path", "/me"}, {"stallMs", 20}, {"times", 2}}).status,
      204);
  EXPECT_EQ(svc.get("/me", ada.token).status, 200);
  EXPECT_EQ(svc.get("/me", ada.token).status, 200);

  // The rule is deleted before a request meets it, so the 200 shows that clearing also drops
  // unused faults.
  ASSERT_EQ(svc.json_request("POST", "/__test/faults", {{"path", "/me"}, {"status", 500}}).status, 204);
  ASSERT_EQ(svc.request("DELETE", "/__test/faults").status, 204);
  EXPECT_EQ(svc.get("/me", ada.token).status, 200);

  // In turn: no effect given, a status that is not an error, no path, zero uses, a negative delay,
  // an empty hold name, and a negative skip.
  for (Json bad :
       {Json{{"path", "/me"}}, Json{{"path", "/me"}, {"status", 200}}, Json{{"status", 500}},
        Json{{"path", "/me"}, {"status", 500}, {"times", 0}}, Json{{"path", "/me"}, {"stallMs", -1}},
        Json{{"path", "/me"}, {"hold", ""}}, Json{{"path", "/me"}, {"status", 500}, {"skip", -1}}})
    expect_error(svc.json_request("POST", "/__test/faults", bad), 400, bad.dump());
}

// Polls a state that, once reached, stays until the test changes it.
template <typename Check>
bool eventually(Check check) {
  // The minute is only a ceiling for slow machines, as a reached state returns within about 5 ms.
  // The steady clock keeps the limit unaffected by changes to the system time.
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Gives -1 when the hold is unknown, which keeps that apart from a hold that exists with nobody
// waiting, where the count is 0.
int held(TestService& svc, const std::string& name) {
  auto r = svc.get("/__test/holds/" + name);
  return r.status == 200 ? r.json()["held"].get<int>() : -1;
}

TEST(HoldTest, AHoldKeepsMatchingRequestsPastItsSkipUntilReleasedWhileOthersGoOn) {
  // One worker: a held request that kept its worker would stop every other request.
  TestService svc(std::nullopt, false, [](Options& o) { o.worker_threads = 1; });
  Session ada = svc.account("Ada", "ada@example.com");
  // With skip 1 the first matching request passes and the ones after it are held.
  ASSERT_EQ(svc.json_request("POST", "/__test/faults",
                             {{"method", "GET"}, {"path", "/me"}, {"hold", "me"}, {"skip", 1}})
                .status,
            204);
  EXPECT_EQ(held(svc, "me"), 0);
  EXPECT_EQ(svc.get("/me", ada.token).status, 200) << "the skipped request";
  // Each held request blocks its caller, so both need a thread of their own.
  auto first = std::async(std::launch::async, [&] { return svc.get("/me", ada.token).status; });
  auto second = std::async(std::launch::async, [&] { return svc.get("/me", ada.token).status; });
  // Both must have arrived before the release, or the count of 2 and the checks in between would
  // depend on timing.
  ASSERT_TRUE(eventually([&] { return held(svc, "me") == 2; }));
  EXPECT_EQ(svc.get("/updater/latest.json").status, 200) << "another route while two are held";
  // A wait of zero seconds only asks whether the request has finished; timeout means it is still
  // held.
  EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  auto released = svc.request("POST", "/__test/holds/me/release");
  ASSERT_EQ(released.status, 200) << released.body;
  EXPECT_EQ(released.json()["released"], 2);
  EXPECT_EQ(first.get(), 200);
  EXPECT_EQ(second.get(), 200);
  EXPECT_EQ(svc.get("/me", ada.token).status, 200) << "the hold's rule went with it";
  EXPECT_EQ(svc.get("/__test/holds/me").status, 404);
  EXPECT_EQ(svc.request("POST", "/__test/holds/me/release").status, 404);
}

TEST(HoldTest, HeldRequestsGoWhenTheFaultsAreClearedOrTheServiceStops) {
  struct Case {
    const char* how;
    bool stop;
  } cases[] = {{"cleared", false}, {"stopped", true}};
  for (const auto& c : cases) {
    // On the heap so that the case can destroy the service while a request is still waiting.
    auto svc = std::make_unique<TestService>();
    ASSERT_EQ(
        svc->json_request("POST", "/__test/faults", {{"path", "/updater/"}, {"hold", "feed"}, {"times", 1}})
            .status,
        204);
    // The client is moved into the task, which therefore does not touch the service object that
    // the stop case destroys. No answer at all becomes 0, because the connection may simply end.
    auto waiting = std::async(std::launch::async, [client = svc->client()]() mutable {
      auto r = client.Get("/updater/latest.json");
      return r ? r->status : 0;
    });
    ASSERT_TRUE(eventually([&] { return held(*svc, "feed") == 1; })) << c.how;
    if (c.stop) {
      svc.reset();  // returns only once its held request has gone
      // Only waits for the thread to finish; the status is left open, since a stopping service may
      // or may not still answer.
      waiting.get();
      continue;
    }
    ASSERT_EQ(svc->request("DELETE", "/__test/faults").status, 204);
    // Clearing lets the held request carry on to its normal answer instead of failing it.
    EXPECT_EQ(waiting.get(), 200) << c.how;
    EXPECT_EQ(svc->get("/__test/holds/feed").status, 404) << c.how;
  }
}

TEST_F(HttpTest, UpdateFeedAnnouncesTheRunningVersionUntilAReleaseIsPublished) {
  Json feed = svc.get("/updater/latest.json").json();
  EXPECT_EQ(feed["version"], PELGO_PROJECT_VERSION);
  EXPECT_TRUE(feed["notes"].is_string());
  EXPECT_TRUE(feed["pub_date"].is_string());
  // With nothing published there is no download to offer, so the platform entry must be absent.
  EXPECT_FALSE(feed["platforms"].contains("linux-x86_64"));

  Json release{
      {"version", "0.6.0"}, {"notes", "Faster uploads"}, {"url", svc.url() + "/pkg"}, {"signature", "c2ln"}};
  ASSERT_EQ(svc.json_request("POST", "/__test/update-feed", release).status, 200);
  feed = svc.get("/updater/latest.json").json();
  EXPECT_EQ(feed["version"], "0.6.0");
  EXPECT_EQ(feed["notes"], "Faster uploads");
  // The release is posted flat, and the feed nests its url and signature under the platform.
  EXPECT_EQ(feed["platforms"]["linux-x86_64"], (Json{{"url", svc.url() + "/pkg"}, {"signature", "c2ln"}}));
  expect_error(svc.json_request("POST", "/__test/update-feed", {{"version", "1.0.0"}}), 400,
               "incomplete release");
}

TEST(PagingTest, LimitAndSkipHaveDefaultsAndBounds) {
  struct Case {
    std::string limit, skip;
    bool ok;
    std::int64_t want_limit, want_skip;
  } cases[] = {
      {"", "", true, 20, 0},    {"5", "10", true, 5, 10}, {"50", "0", true, 50, 0},
      {"51", "", false, 0, 0},  {"0", "", false, 0, 0},   {"", "-1", false, 0, 0},
      {"1.5", "", false, 0, 0}, {"", "ten", false, 0, 0}, {"5 ", "", false, 0, 0},
  };
  for (const auto& c : cases) {
    httplib::Request req;
    if (!c.limit.empty()) req.params.emplace("limit", c.limit);
    if (!c.skip.empty()) req.params.emplace("skip", c.skip);
    httplib::Response res;
    Call call(req, res);
    if (!c.ok) {
      EXPECT_THROW(read_page(call, 20, 50), HttpError) << c.limit << "/" << c.skip;
      continue;
    }
    PageRequest page = read_page(call, 20, 50);
    EXPECT_EQ(page.limit, c.want_limit);
    EXPECT_EQ(page.skip, c.want_skip);
  }
}

TEST(TestControlTest, IsAbsentUnlessAskedFor) {
  TempDir dir;
  // Only the data folder is set, so the control interface is left at its default. The body below
  // carries fields for accounts and the clock alike, and the 404 comes from the route being
  // absent.
  Options o;
  o.data_dir = dir.path();
  Server server(o);
  server.start();
  httplib::Client c("127.0.0.1", server.port());
  for (std::string path : {"/__test/accounts", "/__test/clock", "/__test/faults"}) {
    auto r = c.Post(path, R"({"name":"A","email":"a@example.com","advanceMs":1})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << path;
  }
}

}  // namespace
}  // namespace pelgo::service::testing
