#pragma once
// The check run on every generated layout before it is called final: templates known to the
// catalogue, every frame filled, no photo in two frames (the cover included), the page budget
// kept.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "albums/templates.hpp"

namespace pelgo::service::albums {

// What is wrong with the album record, in words; empty when nothing is.
std::vector<std::string> layout_problems(const nlohmann::json& album, const TemplateCatalogue& catalogue);

// Settles `quality_status` ("checked", or "needs_review" with problems) and `layout_final`.
void settle_quality(nlohmann::json& album, const TemplateCatalogue& catalogue);

}  // namespace pelgo::service::albums
