#pragma once
// text/uri-list (RFC 2483), the form in which file managers hand over dropped files.
#include <string>
#include <string_view>
#include <vector>

namespace pelgo::shell::gtk {

// The local paths named by the list's file URIs, in order. URIs of other schemes, malformed
// ones and files on another host are left out; "localhost" and this machine's own name count
// as local. A folder keeps no trailing slash. Paths are text: invalid UTF-8 sequences become
// U+FFFD, as everywhere paths reach the interface.
std::vector<std::string> local_paths_from_uri_list(std::string_view list);

// The list for these absolute paths. Throws std::invalid_argument naming a path that is not absolute.
std::string uri_list_from_paths(const std::vector<std::string>& paths);

}  // namespace pelgo::shell::gtk
