/*
 * Groups the open comments by spread key, sorts the groups by spread index and writes one task per
 * group, then builds the closing sentence from totals counted on the way. The groups hold pointers
 * into the caller's list, and the returned JSON holds copies.
 */
#include "albums/proofing_summary.hpp"

#include <algorithm>
#include <tuple>

namespace pelgo::service::albums {
namespace {

constexpr std::size_t kQuoteChars = 120;

// At most `max` characters, cut at a character boundary with an ellipsis.
std::string shortened(const std::string& text, std::size_t max) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the other bytes counts
    // characters. With max 3, "añob" is cut before the b, the fourth start byte, and gives "año…";
    // a text of exactly max characters comes back whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == max)
      return text.substr(0, i) + "…";
  }
  return text;
}

std::string plural(std::size_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

nlohmann::json summarize_comments(const std::vector<ProofingComment>& comments,
                                  const std::map<std::string, std::string>& file_names) {
  struct Group {
    int index;
    std::string label;
    std::vector<const ProofingComment*> comments;
  };
  std::vector<Group> groups;
  std::map<std::string, std::size_t> by_key;
  for (const auto& c : comments) {
    if (c.status != "open") continue;
    // groups.size() is the position the new group is about to take. Positions stay valid while the
    // vector grows, but the sort below moves the groups, so by_key must not be used after it.
    auto [it, fresh] = by_key.try_emplace(c.spread_key, groups.size());
    // The first open comment of a spread gives the group its index and label.
    if (fresh) groups.push_back({c.spread_index, c.spread_label, {}});
    groups[it->second].comments.push_back(&c);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.index < b.index; });

  nlohmann::json tasks = nlohmann::json::array();
  std::size_t open = 0, spreads = 0;
  bool cover = false;
  for (const auto& g : groups) {
    std::string task = g.label + ": ";
    nlohmann::json ids = nlohmann::json::array();
    for (std::size_t i = 0; i < g.comments.size(); ++i) {
      const ProofingComment& c = *g.comments[i];
      auto file = file_names.find(c.photo_id);
      if (i) task += "; ";
      if (file != file_names.end() && !file->second.empty()) task += "(" + file->second + ") ";
      task += "“" + shortened(c.text, kQuoteChars) + "”";
      ids.push_back(c.id);
    }
    tasks.push_back({{"task", task}, {"comment_ids", ids}, {"spread_label", g.label}});
    open += g.comments.size();
    if (g.index < 0)
      cover = true;
    else
      ++spreads;
  }
  std::string summary;
  if (open == 0) {
    summary = "No open comments.";
  } else {
    // Two comments on the cover and one on each of two spreads give "4 open comments on the cover
    // and 2 spreads — 3 tasks below, one for each place."
    std::string where = cover ? "the cover" : "";
    if (spreads) where += (cover ? " and " : "") + plural(spreads, "spread");
    summary = plural(open, "open comment") + " on " + where + " — " + plural(tasks.size(), "task") +
              " below, one for each place.";
  }
  return {{"summary", summary}, {"tasks", tasks}, {"source", "grouped"}};
}

}  // namespace pelgo::service::albums
