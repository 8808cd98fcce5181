#pragma once
// The style sheet and the small script of the shared album page, inlined under the page's
// CSP nonce. The script reads its settings from data attributes of <body> and puts every
// text on the page through textContent.
namespace pelgo::service::albums {

extern const char* const kSharePageCss;
extern const char* const kSharePageScript;

}  // namespace pelgo::service::albums
