/*
 * Stores editor actions and album outcomes in SQL tables and works out a style profile from the
 * actions each time one is asked for. Every action is kept as its full JSON text beside a separate
 * type column, so profile() can select by type in SQL and read the details from the text. Row ids
 * give the order of events, both for dropping old actions and for finding the latest ones. No
 * totals are cached, so a profile reflects whatever rows are left after trimming.
 */
#include "albums/style_store.hpp"

#include <algorithm>
#include <map>

namespace pelgo::service::albums {

using Json = nlohmann::json;

// Outcomes are deleted along with their album, but actions carry no foreign key, so what was
// learned from an album is not tied to its row.
StyleStore::StyleStore(Database& db, const Clock& clock) : db_(db), clock_(clock) {
  db_.migrate(
      {"album_style",
       {"CREATE TABLE album_editor_actions (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id TEXT NOT NULL,"
        " album_id TEXT NOT NULL, action_type TEXT NOT NULL, action TEXT NOT NULL, created_at INTEGER NOT NULL)",
        "CREATE INDEX album_editor_actions_owner ON album_editor_actions (owner_id, id)",
        "CREATE TABLE album_outcomes (album_id TEXT NOT NULL REFERENCES albums(id) ON DELETE CASCADE,"
        " trigger TEXT NOT NULL, created_at INTEGER NOT NULL)",
        "CREATE INDEX album_outcomes_album ON album_outcomes (album_id)"}});
}

void StyleStore::add_actions(const std::string& owner_id, const std::string& album_id, const Json& actions) {
  const std::int64_t now = clock_.now_ms();
  // Inserts and trimming share one transaction, so readers never see a half-stored batch. All rows
  // of a batch get the same time, and only their ids keep the order of the list.
  db_.transaction([&] {
    for (const Json& a : actions)
      db_.exec(
          "INSERT INTO album_editor_actions (owner_id, album_id, action_type, action, created_at) VALUES (?, ?, ?, ?, ?)",
          {owner_id, album_id, a["action_type"].get<std::string>(), a.dump(), now});
    // OFFSET skips the newest kKeptActions rows, so the inner query finds the newest row to drop.
    // With 5003 rows it finds the third oldest and three rows go; with 5000 or fewer it yields
    // NULL, the comparison is not true and nothing is deleted.
    db_.exec(
        "DELETE FROM album_editor_actions WHERE owner_id = ? AND id <= (SELECT id FROM album_editor_actions"
        " WHERE owner_id = ? ORDER BY id DESC LIMIT 1 OFFSET ?)",
        {owner_id, owner_id, std::int64_t(kKeptActions)});
  });
}

void StyleStore::add_outcome(const std::string& album_id, const std::string& trigger) {
  db_.exec("INSERT INTO album_outcomes (album_id, trigger, created_at) VALUES (?, ?, ?)",
           {album_id, trigger, clock_.now_ms()});
}

Json StyleStore::profile(const std::string& owner_id) const {
  std::map<std::string, int> counts;
  int choices = 0;
  for (const Row& r :
       db_.query("SELECT action FROM album_editor_actions WHERE owner_id = ? AND action_type IN"
                 " ('choose_layout', 'create_spread') ORDER BY id",
                 {owner_id})) {
    // Parsing without exceptions gives a discarded value for bad text, which fails is_object and
    // is skipped like an action without a layout.
    const Json a = Json::parse(r.text(0), nullptr, false);
    const std::string layout = a.is_object() && a.contains("to_layout") && a["to_layout"].is_string()
                                   ? a["to_layout"].get<std::string>()
                                   : "";
    const auto bar = layout.find('|');
    // "a|b" is one choice and counts both a and b; "a|a" is one choice but counts a twice; "a|"
    // counts a alone. Text without a bar is not a choice.
    if (layout.empty() || bar == std::string::npos) continue;
    ++choices;
    for (const std::string& t : {layout.substr(0, bar), layout.substr(bar + 1)})
      if (!t.empty()) ++counts[t];
  }
  // top is 0 only when there are no counts, and then the division below never runs. Counts of 8
  // and 2 give 1.0 and 0.25.
  const int top = counts.empty() ? 0 : std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                         return a.second < b.second;
                                       })->second;
  Json affinity = Json::object();
  for (const auto& [t, n] : counts) affinity[t] = static_cast<double>(n) / top;
  Json out = {{"ready", choices >= kReadyChoices},
              {"weights", Json::object()},
              {"template_affinity", affinity},
              {"choices", choices}};

  std::vector<double> spacing;
  // The limit applies before the values are checked, so if one of the latest three lacks a numeric
  // 'to_spacing', no older action takes its place and the preference is left out.
  for (const Row& r :
       db_.query("SELECT action FROM album_editor_actions WHERE owner_id = ? AND action_type = 'set_spacing'"
                 " ORDER BY id DESC LIMIT ?",
                 {owner_id, std::int64_t(kSpacingChoices)})) {
    const Json a = Json::parse(r.text(0), nullptr, false);
    const Json meta = a.is_object() ? a.value("meta", Json::object()) : Json::object();
    if (meta.is_object() && meta.contains("to_spacing") && meta["to_spacing"].is_number())
      spacing.push_back(meta["to_spacing"].get<double>());
  }
  if (static_cast<int>(spacing.size()) == kSpacingChoices) {
    double sum = 0;
    for (double s : spacing) sum += s;
    out["preferred_spacing"] = sum / kSpacingChoices;
  }
  return out;
}

}  // namespace pelgo::service::albums
