#pragma once
// What the studio does in the album editor, kept to learn its style: the editor actions
// (at most kKeptActions per studio, the oldest dropped first) and the outcomes of albums
// (an export). The style profile is read from the actions:
//   - `template_affinity`: each page template the studio applied from the ranker
//     ("choose_layout" and "create_spread", both pages of `to_layout`), counted and divided by
//     the count of the most chosen one, so the favourite is 1;
//   - `ready` once kReadyChoices such choices exist;
//   - `preferred_spacing`: the mean `to_spacing` of the last kSpacingChoices "set_spacing"
//     actions, once there are that many;
//   - `weights`: no overrides (the ranker's defaults), since nothing here measures them.
#include <nlohmann/json.hpp>

#include <string>

#include "core/clock.hpp"
#include "store/database.hpp"

namespace pelgo::service::albums {

inline constexpr int kKeptActions = 5000;
inline constexpr int kReadyChoices = 20;
inline constexpr int kSpacingChoices = 3;
inline constexpr std::size_t kMaxActionsPerPost = 500;

class StyleStore {
 public:
  StyleStore(Database& db, const Clock& clock);

  // `actions` is checked by the caller.
  void add_actions(const std::string& owner_id, const std::string& album_id, const nlohmann::json& actions);
  void add_outcome(const std::string& album_id, const std::string& trigger);

  // {ready, weights, template_affinity, preferred_spacing?, choices}
  nlohmann::json profile(const std::string& owner_id) const;

 private:
  Database& db_;
  const Clock& clock_;
};

}  // namespace pelgo::service::albums
