// Decoding in a child: the pixels come back, and every way a child can fail is a MediaError.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

#include "media/stoppable_decode.hpp"

namespace pelgo::media::testing {
namespace {

TEST(DecodeInChild, PixelsComeBackFromTheChildOrInProcess) {
  for (const bool in_process : {false, true}) {
    set_decode_in_process(in_process);
    const Image img = decode_in_child({3, 2}, 3, kChildOverhead, [](std::uint8_t* out) {
      for (int i = 0; i < 18; ++i) out[i] = std::uint8_t(i * 10);
      return std::string();
    });
    ASSERT_EQ(img.pixels.size(), 18u);
    EXPECT_EQ(img.pixels[17], 170);
    EXPECT_EQ(img.width, 3u);
    EXPECT_THROW(decode_in_child({1, 1}, 3, kChildOverhead, [](std::uint8_t*) { return std::string("bad"); }),
                 MediaError);
  }
  set_decode_in_process(false);
}

TEST(DecodeInChild, FailuresAreErrors) {
  struct Case {
    const char* name;
    std::function<std::string(std::uint8_t*)> decode;
    const char* says;
  };
  const Case cases[] = {
      {"refusal", [](std::uint8_t*) { return std::string("corrupt image: bad run length"); },
       "corrupt image: bad run length"},
      // The default action, not a handler a runtime such as AddressSanitizer's installed:
      // the child dies of the signal rather than reporting it and exiting.
      {"crash",
       [](std::uint8_t*) -> std::string {
         std::signal(SIGSEGV, SIG_DFL);
         std::raise(SIGSEGV);
         return {};
       },
       "crashed"},
      {"exit", [](std::uint8_t*) -> std::string { std::_Exit(3); }, "without an answer"},
      {"over memory",
       [](std::uint8_t*) {
         static void* volatile kept;  // escapes, so the allocation is not optimised away
         kept = std::malloc(std::size_t(2) << 30);
         if (!kept) throw std::bad_alloc();
         return std::string();
       },
       "decoder failed"},
  };
  for (const Case& c : cases) {
    try {
      decode_in_child({4, 4}, 3, 64u << 20, c.decode);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const MediaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace pelgo::media::testing
