#pragma once
// Lays a selection out as an album record with the shared page templates: the strongest
// photo on the cover, then spreads in capture order, a hero alone on its page, the rest
// shared between the two pages, within the page budget. What does not fit is listed in
// `unused_photo_ids` (the weakest photos first).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "albums/templates.hpp"

namespace pelgo::service::albums {

inline constexpr int kPhotosPerPage = 10;
inline constexpr int kDefaultOpeningSpreads = 3;

struct LayoutPhoto {
  std::string id;
  double aspect_ratio = 1.5;  // width / height
  bool hero = false;
  int story_rank = 50;
  int sequence = 0;
  std::string moment_key;
};

struct LayoutRequest {
  std::vector<LayoutPhoto> photos;
  int max_pages = 20;
  nlohmann::json album_size;
  nlohmann::json options;  // kept in the record
  std::string title;
  std::string generated_at;  // identifies this generation
  // An album that opens with these groups (the itinerary's entrances), one a spread in this
  // order, for at most `opening_spreads` spreads; a group of one photo shares the next one's
  // spread. The rest follows in capture order.
  std::vector<std::vector<std::string>> opening_groups;
  int opening_spreads = 0;
};

// Throws std::logic_error when the catalogue lacks a template the layout uses.
nlohmann::json lay_out_album(const LayoutRequest& request, const TemplateCatalogue& catalogue);

// The page template for photos of these aspect ratios.
std::string page_template_for(const std::vector<double>& aspect_ratios);

// A short stable signature of a text (FNV-1a, 16 hex digits).
std::string signature(const std::string& text);

}  // namespace pelgo::service::albums
