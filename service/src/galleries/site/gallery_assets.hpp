#pragma once
// The style sheet and the small script of the client gallery pages, inlined into each page
// under the page's CSP nonce. The style reads the design from CSS custom properties
// (gallery_design.hpp); the script reads its settings from data attributes of <body>.
namespace pelgo::service {

extern const char* const kGallerySiteCss;
extern const char* const kGallerySiteScript;

}  // namespace pelgo::service
