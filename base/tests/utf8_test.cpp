/*
 * Pins the UTF-8 helpers byte for byte: which inputs count as well formed, how many replacement
 * characters a broken one yields, and how decoding, encoding and trimming agree.
 */
#include <gtest/gtest.h>

#include "base/utf8.hpp"

namespace pelgo {
namespace {

TEST(Utf8Test, ValidityAndLossyConversionFollowMaximalInvalidSubparts) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  const std::string r = "\xEF\xBF\xBD";
  // The third case splits its literal because a hex escape swallows every hex digit after it, so
  // the b would become part of the escape.
  const Case cases[] = {
      {"plain.jpg", true, "plain.jpg"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7"},
      {"a\xFF"
       "b",
       false, "a" + r + "b"},
      {"\xC0\x80", false, r + r},                  // overlong NUL
      {"\xED\xA0\x80", false, r + r + r},          // surrogate half
      {"\xF4\x90\x80\x80", false, r + r + r + r},  // above U+10FFFF
      {"x\xE2\x82", false, "x" + r},               // truncated at the end: one replacement
      {"\xE2\x82x", false, r + "x"},
      {"\xF0\x9F\x93", false, r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lossy);
    EXPECT_EQ(utf8::is_valid(c.bytes), c.valid);
    EXPECT_EQ(utf8::lossy(c.bytes), c.lossy);
  }
}

TEST(Utf8Test, DecodeEncodeAndTrimRoundTripUnicodeWhiteSpace) {
  EXPECT_EQ(utf8::decode("a\xC3\xA9\xF0\x9F\x93\xB7"), std::u32string(U"a\u00E9\U0001F4F7"));
  EXPECT_EQ(utf8::encode(U"a\u00E9\U0001F4F7"), "a\xC3\xA9\xF0\x9F\x93\xB7");
  EXPECT_FALSE(utf8::decode("\xC0\x80"));
  EXPECT_EQ(utf8::trim("\xE3\x80\x80 x y\t\xC2\xA0"), "x y");
  // The outer spaces stay because trim hands back its input when decoding fails.
  EXPECT_EQ(utf8::trim(" \xFF "), " \xFF ");
}

}  // namespace
}  // namespace pelgo
