// The notification inbox and its live stream over real HTTP.
#include <gtest/gtest.h>

#include "support/sse_reader.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Raises notifications through the service's test route and checks how the inbox pages, counts,
// changes and streams them. Each fixture test starts its own TestService with Ada signed in, and
// raise() addresses her; Bob is added where a test has to show that one account's notifications
// stay out of another's. Ids come back as text and grow with every notification, so a test can
// save them while raising and later use them as cursors or as the expected order.
std::vector<std::string> ids_of(const Json& page) {
  std::vector<std::string> ids;
  for (const auto& n : page["notifications"]) ids.push_back(n["id"]);
  return ids;
}

class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override { ada = svc.account("Ada", "ada@example.com"); }
  Json raise(const std::string& title) {
    return svc.raise_notification("ada@example.com", {{"type", "payment.received"}, {"title", title}});
  }

  TestService svc;
  Session ada;
};

TEST_F(NotificationsTest, PagesByCursorAndSinceNewestFirst) {
  std::vector<std::string> ids;
  // Filled oldest first, so ids[4] is the newest and a newest-first page of two is ids[4], ids[3].
  for (int i = 1; i <= 5; ++i) ids.push_back(raise("n" + std::to_string(i))["id"]);
  svc.account("Bob", "bob@example.com");
  // Raised last and so the newest of all: without the owner filter it would head Ada's first page.
  svc.raise_notification("bob@example.com", {{"type", "x"}, {"title", "not Ada's"}});

  Json p1 = svc.get("/notifications?limit=2", ada.token).json();
  EXPECT_EQ(ids_of(p1), (std::vector<std::string>{ids[4], ids[3]}));
  // The cursor is the id of the page's last item and is itself excluded next time: after ids[3]
  // the second page starts at ids[2].
  ASSERT_EQ(p1["next_cursor"], ids[3]);
  Json p2 =
      svc.get("/notifications?limit=2&cursor=" + p1["next_cursor"].get<std::string>(), ada.token).json();
  EXPECT_EQ(ids_of(p2), (std::vector<std::string>{ids[2], ids[1]}));
  Json p3 =
      svc.get("/notifications?limit=2&cursor=" + p2["next_cursor"].get<std::string>(), ada.token).json();
  EXPECT_EQ(ids_of(p3), (std::vector<std::string>{ids[0]}));
  // The third page holds one item of a possible two, and the null cursor tells a client to stop.
  EXPECT_TRUE(p3["next_cursor"].is_null());

  // Looks the other way from cursor: only what is newer than ids[2], again without ids[2] itself.
  Json since = svc.get("/notifications?since=" + ids[2], ada.token).json();
  EXPECT_EQ(ids_of(since), (std::vector<std::string>{ids[4], ids[3]}));
  Json all = svc.get("/notifications", ada.token).json();
  EXPECT_EQ(all["notifications"].size(), 5u);
  EXPECT_EQ(all["notifications"][0]["title"], "n5");
  EXPECT_EQ(all["notifications"][0]["readAt"], nullptr);
  EXPECT_EQ(all["notifications"][0]["desktopAlert"], true);
  EXPECT_TRUE(all["notifications"][0]["createdAt"].is_string());
}

TEST_F(NotificationsTest, BadPagingParametersAreRefused) {
  // Bad values are refused, not repaired: limit=101 is not lowered to a maximum, and since=1x is
  // not read as 1.
  for (std::string q :
       {"limit=0", "limit=abc", "limit=101", "limit=-1", "cursor=abc", "since=1x", "cursor=-5"}) {
    auto r = svc.get("/notifications?" + q, ada.token);
    EXPECT_EQ(r.status, 400) << q;
    EXPECT_TRUE(r.json().contains("error")) << q;
  }
  EXPECT_EQ(svc.get("/notifications").status, 401);
}

TEST_F(NotificationsTest, ReadStateAndDeletionOnlyTouchTheOwnersNotifications) {
  std::string first = raise("one")["id"], second = raise("two")["id"];
  raise("three");
  Session bob = svc.account("Bob", "bob@example.com");
  std::string bobs = svc.raise_notification("bob@example.com", {{"type", "x"}, {"title", "b"}})["id"];
  // Asks the service anew at each call. The count goes from 3 to 2 when the first is read, to 1
  // when the unread second is deleted, and to 0 after read-all.
  auto count = [&] { return svc.get("/notifications/unread-count", ada.token).json()["count"].get<int>(); };
  EXPECT_EQ(count(), 3);

  auto read = svc.request("POST", "/notifications/" + first + "/read", "", ada.token);
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_TRUE(read.json()["readAt"].is_string());
  EXPECT_EQ(count(), 2);

  // Bob's notification gives the same 404 as an id that does not exist, so the answer does not
  // reveal that it is there. The %2F is an encoded slash, which must not turn the id into a path.
  for (const std::string& path :
       {"/notifications/" + bobs + "/read", std::string("/notifications/999999/read"),
        std::string("/notifications/abc/read"), std::string("/notifications/..%2F1/read")}) {
    auto r = svc.request("POST", path, "", ada.token);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_TRUE(r.json().contains("error")) << path;
  }
  EXPECT_EQ(svc.request("DELETE", "/notifications/" + bobs, "", ada.token).status, 404);
  EXPECT_EQ(svc.request("DELETE", "/notifications/" + second, "", ada.token).status, 204);
  // Deleting twice is not silently accepted: the second attempt finds nothing.
  EXPECT_EQ(svc.request("DELETE", "/notifications/" + second, "", ada.token).status, 404);
  EXPECT_EQ(count(), 1);

  auto all = svc.request("POST", "/notifications/read-all", "", ada.token);
  // Counts only what changed: the first was already read and the second deleted, which leaves
  // "three".
  EXPECT_EQ(all.json()["updated"], 1);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(svc.get("/notifications/unread-count", bob.token).json()["count"], 1);
}

TEST_F(NotificationsTest, PreferencesValidateAndSilenceDesktopAlerts) {
  Json prefs = svc.get("/notifications/preferences", ada.token).json();
  EXPECT_EQ(prefs, (Json{{"desktop", true}, {"phone", true}, {"email", true}}));
  // Three kinds of error: a value that is not a boolean, an unknown key, and a body that is not an
  // object.
  for (Json bad : {Json{{"desktop", "no"}}, Json{{"sms", true}}, Json::array()}) {
    auto r = svc.json_request("PATCH", "/notifications/preferences", bad, ada.token);
    EXPECT_EQ(r.status, 400) << bad;
  }
  auto ok = svc.json_request("PATCH", "/notifications/preferences", {{"desktop", false}}, ada.token);
  ASSERT_EQ(ok.status, 200);
  EXPECT_EQ(ok.json()["desktop"], false);
  // A PATCH changes only the keys it names; email keeps its value.
  EXPECT_EQ(ok.json()["email"], true);
  // The preference does not suppress the notification. It is still raised, with desktopAlert
  // turned off.
  EXPECT_EQ(raise("quiet")["desktopAlert"], false);
}

TEST_F(NotificationsTest, RaisingRefusesMalformedNotifications) {
  for (Json bad :
       {Json{{"type", "x"}}, Json{{"title", "t"}}, Json{{"type", "x"}, {"title", ""}},
        Json{{"type", "x"}, {"title", "t"}, {"meta", "text"}}, Json{{"type", 3}, {"title", "t"}}}) {
    // Each case gets a valid recipient, so the 400 comes from the malformed field and not from a
    // missing address.
    bad["email"] = "ada@example.com";
    EXPECT_EQ(svc.json_request("POST", "/__test/notifications", bad).status, 400) << bad;
  }
  Json full = svc.raise_notification("ada@example.com", {{"type", "gallery.liked"},
                                                         {"title", "Liked"},
                                                         {"bookingId", "b1"},
                                                         {"href", {{"tab", "selections"}}},
                                                         {"meta", {{"fileName", "a.jpg"}}},
                                                         {"actions", {"view"}}});
  EXPECT_EQ(full["meta"]["fileName"], "a.jpg");
  EXPECT_EQ(full["href"]["tab"], "selections");
  EXPECT_EQ(full["bookingId"], "b1");
}

TEST_F(NotificationsTest, StreamDeliversRaisedNotificationsAndSurvivesReconnect) {
  {
    SseReader stream(svc.server().port(), ada.token);
    // Wait for the greeting before raising anything, because the stream carries what is raised
    // while it is open. Lines starting with a colon are comments in the event stream format.
    ASSERT_TRUE(stream.wait_for(": connected"));
    EXPECT_EQ(stream.status(), 200);
    Json raised = raise("live one");
    ASSERT_TRUE(stream.wait_for("event: notification"));
    ASSERT_TRUE(stream.wait_for(": keep-alive"));
    std::string text = stream.text();
    // Searches from the event line so that the data found belongs to it. The 6 is the length of
    // "data: ", and the JSON runs to the end of that line.
    auto data = text.find("data: ", text.find("event: notification"));
    Json sent = Json::parse(text.substr(data + 6, text.find('\n', data) - data - 6));
    EXPECT_EQ(sent, raised);
  }
  // The first stream is gone; a new one gets what is raised next, and only that.
  SseReader again(svc.server().port(), ada.token);
  ASSERT_TRUE(again.wait_for(": connected"));
  svc.account("Bob", "bob@example.com");
  svc.raise_notification("bob@example.com", {{"type", "x"}, {"title", "for Bob"}});
  raise("live two");
  // Bob's notification was raised before this one, so once "live two" has arrived a misdirected
  // "for Bob" would be expected in the text already.
  ASSERT_TRUE(again.wait_for("live two"));
  EXPECT_EQ(count_of(again.text(), "event: notification"), 1);
  EXPECT_EQ(again.text().find("for Bob"), std::string::npos);
}

TEST_F(NotificationsTest, StreamNeedsAValidToken) {
  SseReader anonymous(svc.server().port(), "");
  anonymous.wait_for("error");
  EXPECT_EQ(anonymous.status(), 401);
  // A genuine token with one character added, so a check that looks only at its beginning would
  // let it through.
  SseReader forged(svc.server().port(), ada.token + "x");
  forged.wait_for("error");
  EXPECT_EQ(forged.status(), 401);
}

}  // namespace
}  // namespace pelgo::service::testing
