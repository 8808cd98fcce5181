#pragma once
// The style sheet and the small script of the shared album page, files in assets/ built into
// the service and inlined under the page's CSP nonce. The script reads its settings from data
// attributes of <body> and puts every text on the page through textContent.
#include <string_view>

namespace pelgo::service::albums {

std::string_view share_page_css();
std::string_view share_page_script();

}  // namespace pelgo::service::albums
