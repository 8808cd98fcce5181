#pragma once
// Reading an album record as feedback and review see it: the cover and the spreads in book
// order, each with its key, its label ("Cover", "Pages 4–5") and the photos in its frames.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace pelgo::service::albums {

inline constexpr int kCoverIndex = -1;
inline constexpr const char* kCoverKey = "cover";

struct SpreadRef {
  int index = kCoverIndex;  // position among the spreads; -1 is the cover
  std::string key;
  std::string label;
  std::vector<std::string> photo_ids;  // in frame order, each once
};

// The label of the spread at `index` of the record's spreads: its page numbers, else pages
// 2n and 2n+1 of the n-th spread.
std::string spread_label(const nlohmann::json& spread, int index);
std::string spread_label_of(const nlohmann::json& album, int index);

// The cover (when it holds a photo or the record has one) and then every spread.
std::vector<SpreadRef> spreads_of(const nlohmann::json& album);
// The cover (-1) or the spread at `index`; nothing when there is none.
std::optional<SpreadRef> spread_at(const nlohmann::json& album, int index);

// The photo on the front cover, from `cover.photo_id` or the older `cover_photo_id`.
std::string cover_photo_id(const nlohmann::json& album);

}  // namespace pelgo::service::albums
