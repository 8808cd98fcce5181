#include <gtest/gtest.h>

#include "files/file_entry.hpp"
#include "files/utf8.hpp"

namespace pelgo::files {
namespace {

TEST(FileNameText, ValidityAndLossyConversionFollowMaximalInvalidSubparts) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain.jpg", true, "plain.jpg"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7"},
      {"a\xFF" "b", false, "a" + r + "b"},
      {"\xC0\x80", false, r + r},                       // overlong NUL
      {"\xED\xA0\x80", false, r + r + r},               // surrogate half
      {"\xF4\x90\x80\x80", false, r + r + r + r},       // above U+10FFFF
      {"x\xE2\x82", false, "x" + r},                    // truncated at the end: one replacement
      {"\xE2\x82x", false, r + "x"},
      {"\xF0\x9F\x93", false, r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lossy);
    EXPECT_EQ(is_utf8(c.bytes), c.valid);
    EXPECT_EQ(utf8_lossy(c.bytes), c.lossy);
  }
}

TEST(FileNameLastComponent, IgnoresTrailingSeparatorsAndHasNoneForRootsAndParents) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/photos/a.jpg", "a.jpg"}, {"a.jpg", "a.jpg"},  {"/photos/day/", "day"}, {"/photos/day/.", "day"},
      {"/", std::nullopt},        {".", std::nullopt}, {"..", std::nullopt},   {"/photos/..", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    auto got = last_component(path);
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, name);
  }
}

}  // namespace
}  // namespace pelgo::files
