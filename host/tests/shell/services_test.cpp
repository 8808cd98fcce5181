/*
 * Checks which links may be opened and how the service registry answers when it is built without
 * any windows. Each registry test fills a ServiceContext, hands it to build_services and calls
 * services by name, then looks at ok, value or error() of the result. A refusal therefore comes
 * back as a result to inspect, not as an exception. The temporary folder is declared first in each
 * test, so it is destroyed after the store and the registry that work on a file inside it.
 */
#include <gtest/gtest.h>

#include "shell/automation_gate.hpp"
#include "shell/services.hpp"
#include "base/testing/temp_dir.hpp"

namespace pelgo::shell {
namespace {

TEST(OpenerTest, OnlyWebMailAndTextMessageLinksAreOpened) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://pelgo.app/b/ABC", true},
      {"http://127.0.0.1:8080/x", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:client@example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"pelgo://auth", false},
      {"ftp://host/x", false},
      {"https:///path", false},
      {"http:host", false},
      {"mailto:", false},
      {"", false},
      {"/usr/bin/xterm", false},
      {"smb://server/share", false},
      {"sms:+2348012345678&body=Hi%20there", true},
      {"SMS:+1", true},
      {"sms:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_link(c.url), c.allowed) << c.url;
}

TEST(ServicesTest, StoreServicesWorkWithoutWindowsAndWindowServicesRefuse) {
  testing::TempDir dir;
  ServiceContext c;
  c.store = std::make_shared<KeyValueStore>(dir / "pelgo-data.json");
  c.addresses = Addresses::from_base("http://127.0.0.1:9");
  c.addresses.launch_key = "key-of-this-run";
  Registry r = build_services(c);
  CallContext ctx{"main"};
  EXPECT_TRUE(r.call("shell:store.set", {{"key", "a"}, {"value", {1, 2}}}, ctx).ok);
  EXPECT_EQ(r.call("shell:store.get", {{"key", "a"}}, ctx).value, Json({1, 2}));
  // A missing key reads as null, the same value that a stored null would give.
  EXPECT_EQ(r.call("shell:store.get", {{"key", "missing"}}, ctx).value, nullptr);
  Json config = r.call("shell:app.config", nullptr, ctx).value;
  EXPECT_EQ(config["image_host_url"], "http://127.0.0.1:9");
  EXPECT_EQ(config["launch_key"], "key-of-this-run");
  // "What's new" in the interface reads the feed the updater checks.
  EXPECT_EQ(config["update_feed_url"], update_feed_address(c.addresses));
  EXPECT_EQ(r.call("shell:deeplink.getCurrent", nullptr, ctx).value, nullptr);

  // "album-editor" is an accepted label, so this call gets as far as needing windows. "evil" below
  // gets the label error instead, which shows that the label is checked before the lack of windows
  // is reported.
  auto refused =
      r.call("shell:window.create", {{"label", "album-editor"}, {"url", "index.html#/album-editor"}}, ctx);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error(), "this needs the program's windows; it is not available here");
  auto unknown = r.call("shell:window.create", {{"label", "evil"}, {"url", "x"}}, ctx);
  EXPECT_EQ(unknown.error(), "unknown window label 'evil'");
  auto link = r.call("shell:opener.openUrl", {{"url", "file:///etc/passwd"}}, ctx);
  EXPECT_EQ(link.error(), "not allowed to open 'file:///etc/passwd': only http, https, mailto and sms links");
}

TEST(ServicesTest, AutomationServicesAreRefusedWithoutTheFlag) {
  testing::TempDir dir;
  ServiceContext c;
  c.store = std::make_shared<KeyValueStore>(dir / "pelgo-data.json");
  Registry refusing = build_services(c);
  // One set of arguments serves each name in the list, and the expected text carries the name that
  // was called.
  for (auto name : kAutomationServices) {
    auto out =
        refusing.call(std::string(name), {{"answer", {{"kind", "cancel"}}}, {"paths", {"/tmp"}}}, {"main"});
    EXPECT_FALSE(out.ok) << name;
    EXPECT_EQ(out.error(),
              "'" + std::string(name) + "' is only available when the program is started with --automation");
  }
  // With the flag the names are left free for the desktop's own automation services.
  c.automation = true;
  Registry automated = build_services(c);
  for (auto name : kAutomationServices) EXPECT_FALSE(automated.has(std::string(name))) << name;
}

TEST(ServicesTest, BadgeCountNeedsACountAndTheProgramsWindows) {
  testing::TempDir dir;
  ServiceContext c;
  c.store = std::make_shared<KeyValueStore>(dir / "pelgo-data.json");
  Registry r = build_services(c);
  EXPECT_EQ(r.call("shell:window.setBadgeCount", {{"count", 3}}, {"main"}).error(),
            "this needs the program's windows; it is not available here");
  // A count of 3 gets as far as the missing windows. For a negative or absent count only the
  // failure is checked, not its text.
  EXPECT_FALSE(r.call("shell:window.setBadgeCount", {{"count", -1}}, {"main"}).ok);
  EXPECT_FALSE(r.call("shell:window.setBadgeCount", Json::object(), {"main"}).ok);
}

}  // namespace
}  // namespace pelgo::shell
