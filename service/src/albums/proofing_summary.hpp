#pragma once
// The client's open comments as a to-do list: one task per spread (the cover first, then
// the spreads in book order), each quoting its comments, and one sentence over all of them.
// This is a plain grouping, so its `source` is "grouped".
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "albums/proofing_store.hpp"

namespace pelgo::service::albums {

// `file_names` by photo id name the photo a comment is about. Answers {summary, tasks, source}.
nlohmann::json summarize_comments(const std::vector<ProofingComment>& comments,
                                  const std::map<std::string, std::string>& file_names);

}  // namespace pelgo::service::albums
