#pragma once
// The day's itinerary from the selected photos' capture times and face counts, and its
// checks. Photos in capture order fall into moments (capture-time clusters); the first moment
// is the opening. Inside a moment, a pause of kBeatGapSeconds or more starts a new beat; the
// moment with the most beats (at least two) of photos with people is the entrance sequence,
// and each of its beats is one entrance. The other moments are the program.
//
// An entrance's role, from the face counts of its photos (their median):
//   - "couple" (0.7) when every photo holds exactly two faces and the beat is the last, or
//     one of the later third, of the sequence: couples enter last;
//   - "guests" (0.55) for crowds of kCrowdFaces or more;
//   - otherwise "other" (0.25, or 0.1 without faces): faces alone cannot tell a family from
//     friends, nor the bride's side from the groom's.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace pelgo::service::albums {

inline constexpr long long kBeatGapSeconds = 60;
inline constexpr int kCrowdFaces = 6;

struct ItineraryPhoto {
  std::string id;
  int sequence = 0;  // capture order
  std::string moment_key;
  std::optional<long long> taken_at;  // seconds; undated photos have no beats
  int face_count = 0;
};

// {items: [{kind, title, role?, role_confidence?, photo_ids}], source: "built"}.
nlohmann::json build_itinerary(std::vector<ItineraryPhoto> photos);

// The entrance roles an itinerary may name.
bool is_entrance_role(const std::string& role);

// The items of an edited itinerary, checked: kind, title (1 to 200 characters), role (an
// entrance role, entrances only), role_confidence (0 to 1), photo_ids (each in `known`).
// Throws HttpError 400 naming what is wrong.
nlohmann::json checked_items(const nlohmann::json& items, const std::vector<std::string>& known);

// The entrances' photo ids in itinerary order, for an album that opens with them.
std::vector<std::vector<std::string>> entrance_groups(const nlohmann::json& itinerary);

}  // namespace pelgo::service::albums
