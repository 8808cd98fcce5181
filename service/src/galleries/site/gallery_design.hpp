#pragma once
// The studio's gallery design as the client site draws it: theme colours, font stack, cover
// template, spacing, roundness, columns by thumbnail size and the cover title's size. Every
// value comes from a fixed table or is checked (custom colours must be "#rgb" or "#rrggbb"),
// so nothing the studio typed reaches the style sheet unchecked.
#include <string>
#include <string_view>

#include "galleries/galleries_store.hpp"

namespace pelgo::service {

struct SiteDesign {
  std::string background, text, accent;  // "#rrggbb"
  std::string font_stack;
  std::string cover_template;  // "classic", "split", "label" or "framed"
  int gap_px = 14;
  int radius_px = 8;
  int columns = 5, columns_large = 4, columns_medium = 3;  // wide, large and medium screens
};

SiteDesign resolve_design(const GalleryDesignRecord& design);

// Up to 12 characters 60 px, up to 18 50, up to 24 40, up to 32 32, longer 24 (characters,
// not bytes).
int cover_title_px(std::string_view title);

// The design as CSS custom properties for a :root rule.
std::string design_css(const SiteDesign& design);

}  // namespace pelgo::service
