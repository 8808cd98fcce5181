#pragma once
// The one escaping helper of the server-rendered pages, and how they are answered.
#include <httplib.h>

#include <string>
#include <string_view>

namespace pelgo::service {

// Text for an HTML element or a quoted attribute value: & < > " ' are escaped.
std::string escape_html(std::string_view text);

// Each path segment percent-encoded, the slashes kept: a storage key as an address path.
std::string encode_path(std::string_view path);

// A page that is never cached, under the given Content-Security-Policy.
void reply_page(httplib::Response& res, int status, const std::string& html, const std::string& csp);

}  // namespace pelgo::service
