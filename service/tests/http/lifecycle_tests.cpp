// What survives a restart, and the demo studio.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Starts the service twice over one temporary directory and compares what the second instance
// answers with what the first one stored. In both tests the first TestService lives in an inner
// block, so it is destroyed before the second opens the same directory, and values needed for the
// comparison are declared outside that block. TempDir comes first in each test and so outlives
// both instances.
TEST(LifecycleTest, RestartKeepsAccountsSessionsNotificationsAndObjects) {
  TempDir dir;
  Session ada;
  std::string get_path, notification_id;
  {
    TestService svc(dir.path());
    ada = svc.account("Ada", "ada@example.com");
    notification_id = svc.raise_notification("ada@example.com", {{"type", "x"}, {"title", "kept"}})["id"];
    ASSERT_EQ(
        svc.request("PUT", svc.presign("PUT", "kept/photo.jpg"), "photo bytes", {}, "image/jpeg").status,
        200);
    // Signed by the first instance but fetched only from the second, so the later GET depends on
    // the signature still verifying there.
    get_path = svc.presign("GET", "kept/photo.jpg", 3600);
    // False is the opposite of what a new account starts with, so reading it back after the
    // restart shows a stored value and not a default.
    ASSERT_EQ(svc.json_request("PATCH", "/notifications/preferences", {{"email", false}}, ada.token).status,
              200);
  }
  TestService svc(dir.path());
  // Same signing keys: addresses and tokens issued before the restart still hold.
  EXPECT_EQ(svc.get("/me", ada.token).json()["email"], "ada@example.com");
  EXPECT_EQ(svc.get(get_path).body, "photo bytes");
  Json inbox = svc.get("/notifications", ada.token).json();
  ASSERT_EQ(inbox["notifications"].size(), 1u);
  EXPECT_EQ(inbox["notifications"][0]["id"], notification_id);
  EXPECT_EQ(svc.get("/notifications/preferences", ada.token).json()["email"], false);
  auto refreshed = svc.json_request("POST", "/auth/refresh", {{"refresh_token", ada.refresh_token}});
  EXPECT_EQ(refreshed.status, 200);
  // Ids keep counting up, so cursors from before the restart stay meaningful.
  Json next = svc.raise_notification("ada@example.com", {{"type", "x"}, {"title", "after"}});
  // Ids travel as text but are compared as numbers: as strings, "10" would sort before "9".
  EXPECT_GT(std::stoll(next["id"].get<std::string>()), std::stoll(notification_id));
}

TEST(LifecycleTest, DemoSeedsAStudioWithRealPhotosOnce) {
  TempDir dir;
  std::size_t first_count = 0;
  {
    TestService svc(dir.path(), true);
    auto signed_in = svc.json_request("POST", "/__test/sign-in", {{"email", "demo@pelgo.local"}});
    ASSERT_EQ(signed_in.status, 200) << signed_in.body;
    Json session = signed_in.json();
    EXPECT_EQ(session["user"]["onboardingCompleted"], true);
    EXPECT_FALSE(session["user"]["studioName"].get<std::string>().empty());
    Json inbox = svc.get("/notifications", session["token"]).json();
    first_count = inbox["notifications"].size();
    EXPECT_GE(first_count, 3u);

    std::string key =
        "studios/" + session["user"]["_id"].get<std::string>() + "/galleries/kemi-graduation/DSC_1009.jpg";
    auto photo = svc.get("/cdn-cgi/image/width=800,quality=80,format=auto/" + key);
    ASSERT_EQ(photo.status, 200) << key;
    ASSERT_GT(photo.body.size(), 10'000u);
    // A JPEG stream opens with the bytes FF D8, so together with the size check this rules out an
    // error text or an empty placeholder.
    EXPECT_EQ(photo.body.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(photo.header("Content-Type"), "image/jpeg");
  }
  TestService again(dir.path(), true);
  Json session = again.json_request("POST", "/__test/sign-in", {{"email", "demo@pelgo.local"}}).json();
  // Seeding a second time would raise the count, for instance from 3 to 6, so equality shows that
  // the second start added nothing.
  EXPECT_EQ(again.get("/notifications", session["token"]).json()["notifications"].size(), first_count);
}

}  // namespace
}  // namespace pelgo::service::testing
