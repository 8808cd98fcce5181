/*
 * Checks both directions of the bridge between page and host. Incoming messages go through
 * read_bridge_message, which sorts them into calls, malformed messages and messages not from the
 * top frame. Outgoing text goes through bridge_script and through Window's dispatch and resolve,
 * which must escape whatever they embed in JavaScript.
 */
#include <gtest/gtest.h>

#include "core/config.hpp"
#include "fake_windows.hpp"
#include "shell/bridge_message.hpp"
#include "shell/bridge_script.hpp"

namespace pelgo::shell {
namespace {

TEST(BridgeMessageTest, OnlyWellFormedCallsFromTheInterfacesTopFrameBecomeCalls) {
  using V = BridgeMessage::Verdict;
  // Must outlive `cases`, which keeps pointers from page.c_str().
  const std::string page = std::string(config::kAssetOrigin) + "index.html";
  struct Case {
    const char* name;
    Json message;
    const char* page_uri;
    V verdict;
  } cases[] = {
      {"a call",
       {{"id", 4}, {"cmd", "shell:store.get"}, {"args", {{"key", "a"}}}, {"token", "t0k"}},
       page.c_str(),
       V::Call},
      {"not an object", Json::array({1, "x"}), page.c_str(), V::Malformed},
      {"no id", {{"cmd", "x"}, {"token", "t0k"}}, page.c_str(), V::Malformed},
      {"a fractional id", {{"id", 1.5}, {"cmd", "x"}, {"token", "t0k"}}, page.c_str(), V::Malformed},
      {"an id as text", {{"id", "1"}, {"cmd", "x"}, {"token", "t0k"}}, page.c_str(), V::Malformed},
      {"a command that is not text", {{"id", 1}, {"cmd", 5}, {"token", "t0k"}}, page.c_str(), V::Malformed},
      {"a frame, without the token", {{"id", 1}, {"cmd", "x"}}, page.c_str(), V::NotFromTopFrame},
      {"a wrong token", {{"id", 1}, {"cmd", "x"}, {"token", "guess"}}, page.c_str(), V::NotFromTopFrame},
      {"a token that is not text", {{"id", 1}, {"cmd", "x"}, {"token", 0}}, page.c_str(), V::NotFromTopFrame},
      {"a page elsewhere",
       {{"id", 1}, {"cmd", "x"}, {"token", "t0k"}},
       "https://example.com/app://localhost/",
       V::NotFromTopFrame},
      {"a view without a page", {{"id", 1}, {"cmd", "x"}, {"token", "t0k"}}, nullptr, V::NotFromTopFrame},
  };
  // A call is present exactly when the verdict is Call, so a caller may rely on either. The page
  // elsewhere has an app address later in its path: finding one somewhere in the text must not be
  // enough.
  for (const auto& c : cases) {
    BridgeMessage read = read_bridge_message(c.message, "t0k", c.page_uri);
    EXPECT_EQ(read.verdict, c.verdict) << c.name;
    EXPECT_EQ(read.call.has_value(), c.verdict == V::Call) << c.name;
  }
  // Relies on the well-formed call staying first in the table.
  BridgeMessage call = read_bridge_message(cases[0].message, "t0k", page.c_str());
  EXPECT_EQ(call.call->id, 4);
  EXPECT_EQ(call.call->command, "shell:store.get");
  EXPECT_EQ(call.call->args, (Json{{"key", "a"}}));
  // Arguments are optional: a call without them gets an empty object.
  EXPECT_EQ(read_bridge_message({{"id", 1}, {"cmd", "x"}, {"token", "t0k"}}, "t0k", page.c_str()).call->args,
            Json::object());
}

TEST(BridgeScriptTest, TextFromOutsideCannotEndTheScriptsStringsOrLines) {
  // A label, token or payload with quotes, a backslash or JavaScript line breaks (U+2028,
  // U+2029: line ends to JavaScript, not to JSON) stays inside its literal.
  const std::string hostile = "a\"b\\c\u2028d\u2029e</script>";
  const std::string script = bridge_script(hostile, hostile, {{"service_url", hostile}});
  // Every placeholder of the template must have been filled in.
  for (const char* marker : {"__LABEL__", "__TOKEN__", "__CONFIG__"})
    EXPECT_EQ(script.find(marker), std::string::npos);
  for (const char* raw : {"\u2028", "\u2029", "a\"b"}) EXPECT_EQ(script.find(raw), std::string::npos) << raw;
  EXPECT_NE(script.find(R"(label: "a\"b\\c\u2028d\u2029e</script>")"), std::string::npos);
  EXPECT_NE(script.find(R"(config: Object.freeze({"service_url":"a\"b\\c\u2028d\u2029e</script>"}))"),
            std::string::npos);

  // FakeWindow does not override dispatch or resolve; it only records what they pass to evaluate,
  // so the text compared below is Window's own. The `&&` guard in it makes the script do nothing
  // on a page without the bridge object.
  pelgo::shell::testing::FakeWindow window({"main", "index.html", "Pelgo"}, {});
  window.dispatch(hostile, Json{{"text", hostile}});
  window.resolve(12, Outcome::failure(hostile));
  // A success passes its value on as JSON after `true`, where the failure above passes its message
  // as a string after `false`.
  window.resolve(13, Outcome::success(Json::array({1, nullptr})));
  EXPECT_EQ(
      window.scripts,
      (std::vector<std::string>{
          R"(window.__PELGO__&&window.__PELGO__.__dispatch("a\"b\\c\u2028d\u2029e</script>",{"text":"a\"b\\c\u2028d\u2029e</script>"});)",
          R"(window.__PELGO__&&window.__PELGO__.__resolve(12,false,"a\"b\\c\u2028d\u2029e</script>");)",
          "window.__PELGO__&&window.__PELGO__.__resolve(13,true,[1,null]);"}));
}

}  // namespace
}  // namespace pelgo::shell
