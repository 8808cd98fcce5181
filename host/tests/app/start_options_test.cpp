/*
 * Checks how the program's argument list is split into two flags and a list of links, with a table
 * of inputs that puts a program name in front of each row.
 */
#include <gtest/gtest.h>

#include "app/start_options.hpp"

namespace pelgo::app {
namespace {

struct Case {
  const char* what;
  std::vector<std::string> args;  // after the program's name
  bool automation;
  bool hidden;
  std::vector<std::string> links;
};

TEST(StartOptions, FlagsAndLinksAreReadAndTheRestLeftOut) {
  const Case cases[] = {
      {"nothing", {}, false, false, {}},
      {"flags", {"--automation", "--hidden"}, true, true, {}},
      {"links in order, any case of the scheme",
       {"pelgo://auth?code=1", "PELGO://b/2"},
       false,
       false,
       {"pelgo://auth?code=1", "PELGO://b/2"}},
      {"the bare scheme is no link", {"pelgo://"}, false, false, {}},
      {"another scheme", {"https://example.test/x", "pelgox://a"}, false, false, {}},
      {"the service's flag is not the program's",
       {std::string(kServiceTestControl), "--hidden"},
       false,
       true,
       {}},
      {"unknown flags", {"--automationx", "-h", ""}, false, false, {}},
  };
  for (const auto& c : cases) {
    // The parser takes the whole argument list, so a row without this first element would lose its
    // first real argument.
    std::vector<std::string> args{"pelgo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const StartOptions o = parse_start_options(args);
    EXPECT_EQ(o.automation, c.automation) << c.what;
    EXPECT_EQ(o.hidden, c.hidden) << c.what;
    // Compares whole lists, so a link that is missing, extra, reordered or changed in letter case
    // fails the row.
    EXPECT_EQ(o.links, c.links) << c.what;
  }
}

// The name has the form of a valid link, so only skipping the first element by position leaves the
// list empty.
TEST(StartOptions, TheProgramsOwnNameIsNeverALink) {
  EXPECT_TRUE(parse_start_options({"pelgo://looks-like-a-link"}).links.empty());
}

}  // namespace
}  // namespace pelgo::app
