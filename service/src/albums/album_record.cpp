/*
 * Reads the cover and spreads of an album record, tolerating missing or wrongly typed parts by
 * skipping them or using a fallback. `spread_at` builds one entry from the label, key and photo
 * helpers, and `spreads_of` calls it for each index from the cover on.
 */
#include "albums/album_record.hpp"

#include <algorithm>

namespace pelgo::service::albums {

using Json = nlohmann::json;

namespace {

// Both pages of a spread add to the same list, so an id keeps its first place: A, B on the left
// and B, C on the right give A, B, C.
void add_page_photos(const Json& page, std::vector<std::string>& ids) {
  if (!page.is_object()) return;
  for (const Json& slot : page.value("slots", Json::array())) {
    if (!slot.is_object() || !slot.contains("photo_id") || !slot["photo_id"].is_string()) continue;
    const std::string id = slot["photo_id"].get<std::string>();
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
}

const Json& spreads_json(const Json& album) {
  // Static, so the returned reference stays valid when the record has no spreads array.
  static const Json kNone = Json::array();
  auto it = album.find("spreads");
  return it != album.end() && it->is_array() ? *it : kNone;
}

}  // namespace

// A string in `cover.photo_id` wins even when it is empty; the older key is read only when there
// is no such string.
std::string cover_photo_id(const Json& album) {
  if (auto c = album.find("cover");
      c != album.end() && c->is_object() && c->contains("photo_id") && (*c)["photo_id"].is_string())
    return (*c)["photo_id"].get<std::string>();
  if (auto c = album.find("cover_photo_id"); c != album.end() && c->is_string()) return c->get<std::string>();
  return {};
}

std::string spread_label(const Json& spread, int index) {
  if (auto pn = spread.find("page_numbers"); pn != spread.end() && pn->is_array() && pn->size() == 2 &&
                                             (*pn)[0].is_number_integer() && (*pn)[1].is_number_integer())
    return "Pages " + std::to_string((*pn)[0].get<long long>()) + "–" +
           std::to_string((*pn)[1].get<long long>());
  // Index 0 gives pages 2–3 and index 1 gives 4–5; the maximum keeps negative indices at page 2.
  const int first = std::max(2, 2 * (index + 1));
  return "Pages " + std::to_string(first) + "–" + std::to_string(first + 1);
}

// An index outside the record still gets a label, worked out from the index alone.
std::string spread_label_of(const Json& album, int index) {
  if (index == kCoverIndex) return "Cover";
  const Json& spreads = spreads_json(album);
  return spread_label(index >= 0 && index < static_cast<int>(spreads.size())
                          ? spreads[static_cast<std::size_t>(index)]
                          : Json::object(),
                      index);
}

std::optional<SpreadRef> spread_at(const Json& album, int index) {
  if (index == kCoverIndex) {
    // The cover is returned even without a photo, with `photo_ids` empty.
    SpreadRef cover{kCoverIndex, kCoverKey, "Cover", {}};
    if (auto id = cover_photo_id(album); !id.empty()) cover.photo_ids.push_back(id);
    return cover;
  }
  const Json& spreads = spreads_json(album);
  if (index < 0 || index >= static_cast<int>(spreads.size())) return std::nullopt;
  const Json& s = spreads[static_cast<std::size_t>(index)];
  if (!s.is_object()) return std::nullopt;
  SpreadRef ref{index,
                s.contains("key") && s["key"].is_string() ? s["key"].get<std::string>() : "",
                spread_label(s, index),
                {}};
  // A fallback key counts from 1: index 2 becomes "spread-3". It follows the position, so it
  // changes when spreads are moved.
  if (ref.key.empty()) ref.key = "spread-" + std::to_string(index + 1);
  add_page_photos(s.value("left", Json::object()), ref.photo_ids);
  add_page_photos(s.value("right", Json::object()), ref.photo_ids);
  return ref;
}

std::vector<SpreadRef> spreads_of(const Json& album) {
  std::vector<SpreadRef> out;
  // The cast to int is needed: compared with an unsigned size, -1 would turn into a huge number
  // and the loop would never start. Spreads that are not objects are skipped, so use
  // `SpreadRef::index`, not the place in this list.
  for (int i = kCoverIndex; i < static_cast<int>(spreads_json(album).size()); ++i)
    if (auto s = spread_at(album, i)) out.push_back(std::move(*s));
  return out;
}

}  // namespace pelgo::service::albums
