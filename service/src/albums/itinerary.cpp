/*
 * Builds an album's running order from its photos and checks one that a caller sends.
 * build_itinerary() sorts the photos, cuts them into moments where the key changes, and splits
 * moments into beats at pauses in capture time. The first moment becomes the opening, at most one
 * later moment becomes the entrances, one item per beat, and the rest become program items.
 * checked_items() copies a submitted list field by field, and entrance_groups() reads the photo
 * ids of the entrances back out of an itinerary.
 */
#include "albums/itinerary.hpp"

#include <algorithm>
#include <set>

#include "http/http_error.hpp"

namespace pelgo::service::albums {

using Json = nlohmann::json;

namespace {

constexpr std::size_t kMaxItems = 200;
constexpr std::size_t kMaxTitleChars = 200;

constexpr const char* kRoles[] = {
    "mother_of_bride",  "mother_of_groom", "father_of_bride", "father_of_groom", "parents_of_bride",
    "parents_of_groom", "bride_family",    "groom_family",    "bride_friends",   "groom_friends",
    "friends",          "bridal_train",    "couple",          "guests",          "other"};

using Photos = std::vector<const ItineraryPhoto*>;

Json ids_of(const Photos& photos) {
  Json ids = Json::array();
  for (auto* p : photos) ids.push_back(p->id);
  return ids;
}

// "18:05" from capture seconds (camera time, read as UTC).
std::string clock_time(const Photos& photos) {
  // Only the first photo is asked; without its time the text is empty and the program title goes
  // without one.
  if (photos.empty() || !photos.front()->taken_at) return {};
  // The second modulo handles times before 1970: -60 % 86400 stays -60 in C++, and adding 86400
  // gives 86340, shown as 23:59.
  const long long day = ((*photos.front()->taken_at % 86400) + 86400) % 86400;
  char out[8];
  std::snprintf(out, sizeof out, "%02lld:%02lld", day / 3600, day / 60 % 60);
  return out;
}

// Compares each photo with the one before it, so many short pauses in a row stay one beat however
// long they last together. The first photo always cuts, so beats.back() exists and no beat is
// empty.
std::vector<Photos> beats_of(const Photos& moment) {
  std::vector<Photos> beats;
  for (std::size_t i = 0; i < moment.size(); ++i) {
    // Without both times there is no pause to see: the photo stays in the beat.
    const bool cut = i == 0 || (moment[i]->taken_at && moment[i - 1]->taken_at &&
                                *moment[i]->taken_at - *moment[i - 1]->taken_at >= kBeatGapSeconds);
    if (cut) beats.emplace_back();
    beats.back().push_back(moment[i]);
  }
  return beats;
}

// Takes the upper median: counts 0, 2, 3, 5 give index 2, so 3. A single odd photo in a longer
// beat hardly moves it. The beat must not be empty, which beats_of() ensures.
int median_faces(const Photos& beat) {
  std::vector<int> faces;
  for (auto* p : beat) faces.push_back(p->face_count);
  std::nth_element(faces.begin(), faces.begin() + static_cast<long>(faces.size() / 2), faces.end());
  return faces[faces.size() / 2];
}

Json entrance(const Photos& beat, std::size_t index, std::size_t count) {
  // One photo with more or fewer than two faces is enough to rule the couple out.
  const bool pair = std::all_of(beat.begin(), beat.end(), [](auto* p) { return p->face_count == 2; });
  // Late means the last beat or roughly the final third: of 7 beats, index 5 gives 15 >= 14 and
  // counts, index 4 gives 12 and doesn't.
  const bool late = index + 1 == count || index * 3 >= count * 2;
  const int faces = median_faces(beat);
  std::string role = "other", title = "Entrance " + std::to_string(index + 1);
  double confidence = faces == 0 ? 0.1 : 0.25;
  // Tested before the crowd, so a late beat of pairs is the couple whatever kCrowdFaces is. A beat
  // that fits neither keeps its number as title and a low confidence.
  if (pair && late) {
    role = "couple", title = "The couple's entrance", confidence = 0.7;
  } else if (faces >= kCrowdFaces) {
    role = "guests", title = "Guests", confidence = 0.55;
  }
  return {{"kind", "entrance"},
          {"title", title},
          {"role", role},
          {"role_confidence", confidence},
          {"photo_ids", ids_of(beat)}};
}

// `index` serves only the error text. Empty text passes here; checked_items() judges the content.
std::string text_field(const Json& item, const char* key, std::size_t index) {
  auto it = item.find(key);
  if (it == item.end() || !it->is_string())
    throw HttpError(400, "'items[" + std::to_string(index) + "]." + key + "' must be a text");
  return it->get<std::string>();
}

}  // namespace

bool is_entrance_role(const std::string& role) {
  return std::find(std::begin(kRoles), std::end(kRoles), role) != std::end(kRoles);
}

Json build_itinerary(std::vector<ItineraryPhoto> photos) {
  // Works on the function's own copy. The moments built next point into it, so it must not be
  // reordered or resized after this sort.
  std::stable_sort(photos.begin(), photos.end(),
                   [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
  std::vector<Photos> moments;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    // Only neighbours are compared, so a key that comes back opens a new moment: A, A, B, A makes
    // three.
    if (i == 0 || photos[i].moment_key != photos[i - 1].moment_key) moments.emplace_back();
    moments.back().push_back(&photos[i]);
  }
  // The entrance sequence: the moment (after the opening) with the most beats of people.
  std::optional<std::size_t> entrances;
  // Starting from 1 asks for at least two beats with people. The strict comparison below leaves a
  // tie with the earlier moment: counts of 3, 5 and 5 choose the first 5.
  std::size_t most = 1;
  for (std::size_t m = 1; m < moments.size(); ++m) {
    std::size_t with_people = 0;
    for (const auto& beat : beats_of(moments[m])) with_people += median_faces(beat) > 0;
    if (with_people > most) most = with_people, entrances = m;
  }
  Json items = Json::array();
  // If no moment qualified, `entrances` is empty and equals no index, so everything after the
  // opening becomes a program item.
  for (std::size_t m = 0; m < moments.size(); ++m) {
    if (m == 0) {
      items.push_back({{"kind", "opening"}, {"title", "Opening"}, {"photo_ids", ids_of(moments[m])}});
    } else if (m == entrances) {
      const auto beats = beats_of(moments[m]);
      for (std::size_t b = 0; b < beats.size(); ++b) items.push_back(entrance(beats[b], b, beats.size()));
    } else {
      const std::string at = clock_time(moments[m]);
      items.push_back({{"kind", "program"},
                       {"title", at.empty() ? "Program" : "Program · " + at},
                       {"photo_ids", ids_of(moments[m])}});
    }
  }
  return {{"items", items}, {"source", "built"}};
}

// Copies only the fields checked here, so other keys in an item are dropped. The first bad item
// throws and nothing is answered.
Json checked_items(const Json& items, const std::vector<std::string>& known) {
  if (!items.is_array() || items.size() > kMaxItems)
    throw HttpError(400, "'items' must be a list of at most 200 items");
  const std::set<std::string> album_photos(known.begin(), known.end());
  Json out = Json::array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Json& item = items[i];
    // The quote opened here is closed by each message, as in 'items[3].title'.
    const std::string at = "'items[" + std::to_string(i) + "]";
    if (!item.is_object()) throw HttpError(400, at + "' must be an object");
    const std::string kind = text_field(item, "kind", i);
    if (kind != "opening" && kind != "entrance" && kind != "program")
      throw HttpError(400, at + ".kind' must be opening, entrance or program");
    const std::string title = text_field(item, "title", i);
    std::size_t chars = 0;
    for (unsigned char c : title) chars += (c & 0xC0) != 0x80;
    // The limit counts characters, not bytes. The title is kept as sent, with any blanks around
    // it.
    if (title.find_first_not_of(" \t") == std::string::npos || chars > kMaxTitleChars)
      throw HttpError(400, at + ".title' must be 1 to 200 characters");
    Json clean = {{"kind", kind}, {"title", title}, {"photo_ids", Json::array()}};
    // A null role counts as absent. The type is tested before the text is read, so a number gives
    // this 400 and not a JSON type error.
    if (auto r = item.find("role"); r != item.end() && !r->is_null()) {
      if (kind != "entrance" || !r->is_string() || !is_entrance_role(r->get<std::string>()))
        throw HttpError(400, at + ".role' must be an entrance role, on entrances only");
      clean["role"] = *r;
    }
    if (auto c = item.find("role_confidence"); c != item.end() && !c->is_null()) {
      if (!c->is_number() || c->get<double>() < 0 || c->get<double>() > 1)
        throw HttpError(400, at + ".role_confidence' must be from 0 to 1");
      clean["role_confidence"] = *c;
    }
    auto ids = item.find("photo_ids");
    if (ids == item.end() || !ids->is_array())
      throw HttpError(400, at + ".photo_ids' must be a list of photo ids");
    for (const Json& id : *ids) {
      // get<std::string>() throws on other types, so the type test has to come first.
      if (!id.is_string() || !album_photos.count(id.get<std::string>()))
        throw HttpError(400, at + ".photo_ids' names a photo that is not in this album");
      clean["photo_ids"].push_back(id);
    }
    out.push_back(std::move(clean));
  }
  return out;
}

std::vector<std::vector<std::string>> entrance_groups(const Json& itinerary) {
  std::vector<std::vector<std::string>> out;
  // `itinerary` must be an object, since value() throws on other types; one without items gives no
  // groups.
  for (const Json& item : itinerary.value("items", Json::array())) {
    if (!item.is_object() || item.value("kind", "") != "entrance") continue;
    std::vector<std::string> ids;
    for (const Json& id : item.value("photo_ids", Json::array()))
      if (id.is_string()) ids.push_back(id.get<std::string>());
    // Entrances without photos are left out, so a group's position may differ from its entrance's.
    if (!ids.empty()) out.push_back(std::move(ids));
  }
  return out;
}

}  // namespace pelgo::service::albums
