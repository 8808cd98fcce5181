/*
 * Walks the album JSON once, collecting problems as sentences and counting how often each photo is
 * used, then checks those counts and the page total. settle_quality reduces the list to a status
 * on the record and drops the sentences, so a caller who wants them calls layout_problems.
 */
#include "albums/quality_pass.hpp"

#include <map>

namespace pelgo::service::albums {

using Json = nlohmann::json;

std::vector<std::string> layout_problems(const Json& album, const TemplateCatalogue& catalogue) {
  std::vector<std::string> problems;
  std::map<std::string, int> uses;
  if (auto c = album.find("cover"); c != album.end() && c->is_object() && c->contains("photo_id"))
    ++uses[(*c)["photo_id"].get<std::string>()];
  const Json spreads = album.value("spreads", Json::array());
  for (const Json& spread : spreads) {
    const std::string key = spread.value("key", "?");
    for (const char* side : {"left", "right"}) {
      const Json page = spread.value(side, Json::object());
      const std::string layout = page.value("layout", "");
      const PageTemplate* t = catalogue.page(layout);
      // Without a template the number of frames is unknown, so the page's slots are skipped and
      // its photos are not counted.
      if (!t) {
        problems.push_back("spread " + key + " uses the unknown template '" + layout + "'");
        continue;
      }
      const Json slots = page.value("slots", Json::array());
      for (const Json& slot : slots) {
        if (!slot.contains("photo_id") || !slot["photo_id"].is_string()) {
          problems.push_back("spread " + key + " has an empty frame");
          continue;
        }
        ++uses[slot["photo_id"].get<std::string>()];
      }
      // Slots absent from the list count as empty too, with one message per page: 2 slots for a
      // template of 4 add one, not two.
      if (slots.size() < t->slots.size()) problems.push_back("spread " + key + " has an empty frame");
    }
  }
  for (const auto& [id, n] : uses)
    if (n > 1) problems.push_back("photo " + id + " is placed " + std::to_string(n) + " times");
  const Json budget = album.value("page_budget", Json::object());
  // A spread is two pages, so 11 spreads make 22 and break a max_pages of 20, while 10 just fit. A
  // missing or zero max_pages means no limit.
  if (budget.is_object() && budget.value("max_pages", 0) > 0 &&
      static_cast<int>(2 * spreads.size()) > budget.value("max_pages", 0))
    problems.push_back("the album is over its page budget");
  return problems;
}

void settle_quality(Json& album, const TemplateCatalogue& catalogue) {
  album["quality_status"] = layout_problems(album, catalogue).empty() ? "checked" : "needs_review";
  // Set even when problems were found; quality_status tells the two cases apart.
  album["layout_final"] = true;
}

}  // namespace pelgo::service::albums
