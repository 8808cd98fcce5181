/*
 * Checks the conversion of a URI list, as used in drag and drop, into local paths and back.
 * Reading is lenient: an entry that names no local file is left out and the others are kept.
 * Writing is strict, and a single relative path makes the whole call throw.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/gtk/uri_list.hpp"

namespace pelgo::shell::gtk {
namespace {

using Paths = std::vector<std::string>;

TEST(UriListTest, FileUrisBecomeLocalPaths) {
  // The name is read at run time because one case needs a URI that names the machine running the
  // test.
  const std::string here = g_get_host_name();
  // %C3%A9 is valid UTF-8 for one letter. A lone %E9 is not, so it turns into the replacement
  // character U+FFFD and the entry is still kept.
  struct Case {
    std::string list;
    Paths paths;
  } cases[] = {
      {"file:///tmp/a.jpg\r\nfile:///tmp/b%20c.jpg\r\n", {"/tmp/a.jpg", "/tmp/b c.jpg"}},
      {"# dragged from a file manager\r\nfile:///tmp/a.jpg", {"/tmp/a.jpg"}},    // comments
      {"file:///tmp/a.jpg\nfile:///tmp/b.jpg\n", {"/tmp/a.jpg", "/tmp/b.jpg"}},  // bare LF
      {"file:///srv/shoot/day%201/", {"/srv/shoot/day 1"}},                      // a folder
      {"file:///tmp/caf%C3%A9.jpg", {"/tmp/caf\u00e9.jpg"}},                     // UTF-8 name
      {"file:///tmp/caf%E9.jpg", {"/tmp/caf\ufffd.jpg"}},                        // Latin-1 bytes
      {"file://localhost/tmp/x.jpg", {"/tmp/x.jpg"}},                            // named local host
      {"file://" + here + "/tmp/x.jpg", {"/tmp/x.jpg"}},                         // this machine
      {"file://other-machine.example/tmp/x.jpg", {}},                            // someone else's file
      {"https://example.com/a.jpg\r\nfile:///tmp/a.jpg", {"/tmp/a.jpg"}},        // not a file
      {"file:///tmp/%00x.jpg\r\nfile:relative.jpg\r\nfile:///tmp/%zz", {}},      // malformed
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(local_paths_from_uri_list(c.list), c.paths) << c.list;
}

TEST(UriListTest, PathsSurviveTheRoundTripThroughAList) {
  // '#' would start a fragment and '%' an escape if they were written as they are, so both must be
  // encoded. "/" has to keep its slash, although a folder such as "day 1/" loses the one at its
  // end.
  const Paths paths = {"/tmp/drop test/#1 100% \u00fc.jpg", "/tmp/drop test/folder", "/"};
  const std::string list = uri_list_from_paths(paths);
  EXPECT_EQ(list.find(' '), std::string::npos) << list;
  EXPECT_EQ(local_paths_from_uri_list(list), paths);
  EXPECT_THROW(uri_list_from_paths({"/tmp/a.jpg", "relative/b.jpg"}), std::invalid_argument);
}

}  // namespace
}  // namespace pelgo::shell::gtk
