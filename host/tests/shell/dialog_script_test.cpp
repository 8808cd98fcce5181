/*
 * Checks the queue of scripted dialog answers: DialogScript::parse turns JSON into an answer or
 * throws CommandError, push appends it, and take hands the oldest one to a dialog of the given
 * kind. A kind that does not fit makes take throw PlatformError.
 */
#include <gtest/gtest.h>

#include "shell/dialog_script.hpp"
#include "shell/platform.hpp"

namespace pelgo::shell {
namespace {

using Kind = DialogAnswer::Kind;

TEST(DialogScriptTest, MalformedAnswersAreRefusedWithWhatIsMissing) {
  struct Case {
    Json answer;
    const char* error;
  } cases[] = {
      {Json::array(), "a dialog answer is an object with a `kind`"},
      {{{"kind", "open"}},
       "an open dialog answer needs `paths`: one path or more (use kind \"cancel\" for none)"},
      {{{"kind", "open"}, {"paths", Json::array()}},
       "an open dialog answer needs `paths`: one path or more (use kind \"cancel\" for none)"},
      {{{"kind", "open"}, {"paths", {"/a", 3}}}, "`paths` holds only non-empty text"},
      {{{"kind", "open"}, {"paths", {""}}}, "`paths` holds only non-empty text"},
      {{{"kind", "save"}, {"paths", {"/a"}}}, "a save dialog answer needs `path`"},
      {{{"kind", "message"}, {"button", "maybe"}},
       "a message answer needs `button`: \"ok\", \"yes\", \"no\" or \"cancel\""},
      {{{"kind", "pick"}}, "unknown dialog answer kind 'pick': use open, save, message or cancel"},
  };
  // Only CommandError is caught, so another exception type fails the test as surely as an accepted
  // answer does.
  for (const auto& c : cases) {
    try {
      DialogScript::parse(c.answer);
      ADD_FAILURE() << "accepted " << c.answer.dump();
    } catch (const CommandError& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.answer.dump();
    }
  }
}

TEST(DialogScriptTest, DialogsTakeAnswersOldestFirstAndOnlyOfTheirKind) {
  DialogScript script;
  EXPECT_FALSE(script.take(Kind::Open));  // nothing scripted: the real dialog opens

  // The order of these five decides every step below: open, yes, cancel, save, no. Each take looks
  // at the front only and does not search for a later match.
  script.push(DialogScript::parse({{"kind", "open"}, {"paths", {"/p/a.jpg", "/p/b c.jpg"}}}));
  script.push(DialogScript::parse({{"kind", "message"}, {"button", "yes"}}));
  script.push(DialogScript::parse({{"kind", "cancel"}}));
  script.push(DialogScript::parse({{"kind", "save"}, {"path", "/p/out.pdf"}}));
  script.push(DialogScript::parse({{"kind", "message"}, {"button", "no"}}));
  EXPECT_EQ(script.waiting(), 5u);

  auto open = script.take(Kind::Open);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->paths, (std::vector<std::string>{"/p/a.jpg", "/p/b c.jpg"}));
  auto yes = script.take(Kind::Message);
  ASSERT_TRUE(yes);
  EXPECT_TRUE(yes->confirmed);
  // "cancel" answers whichever dialog comes next.
  auto cancel = script.take(Kind::Save);
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->kind, Kind::Cancel);

  // A save answer met by an open dialog fails that dialog and is used up.
  try {
    script.take(Kind::Open);
    ADD_FAILURE() << "a save answer answered an open dialog";
  } catch (const PlatformError& e) {
    // The message names the dialog's kind first and the scripted one second.
    EXPECT_STREQ(e.what(), "a dialog of kind 'open' opened, but the scripted answer is for 'save'");
  }
  // Had the failed take left the save answer in front, this one would throw too. Getting "no"
  // proves that the misfit was removed.
  auto no = script.take(Kind::Message);
  ASSERT_TRUE(no);
  EXPECT_FALSE(no->confirmed);
  EXPECT_EQ(script.waiting(), 0u);
  // An emptied script behaves like one never filled: no answer and no error.
  EXPECT_FALSE(script.take(Kind::Message));
}

}  // namespace
}  // namespace pelgo::shell
