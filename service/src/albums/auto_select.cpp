/*
 * Chooses photos in three passes: keep the worthy ones and group them by moment, take them in
 * turns across the moments up to the limit, then put the choice back in sequence order. The lists
 * hold pointers into `judged`, which must stay unchanged during the call. Warnings come from the
 * counts and the number of worthy photos and don't alter the choice.
 */
#include "albums/auto_select.hpp"

#include <algorithm>

namespace pelgo::service::albums {
namespace {
std::string plural(int n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}
}  // namespace

// Integer division makes steps: 20 pages give 19 / 2 = 9, so 1 + 9 * 20 = 181. The outer max keeps
// four pages or fewer at 21.
int photos_for_pages(int pages) { return 1 + std::max(1, std::max(pages - 1, 1) / 2) * 20; }

Selection auto_select(const std::vector<JudgedPhoto>& judged, const AnalysisCounts& counts, int max_pages,
                      std::optional<int> photo_count) {
  Selection out;
  // About four photos a page unless a count is asked for; never past what the pages hold.
  const int limit = std::min(
      kMaxAlbumPhotos, photo_count ? *photo_count : std::min(photos_for_pages(max_pages), 4 * max_pages));

  // Each moment's worthy photos, strongest first; moments in capture order.
  std::vector<const JudgedPhoto*> worthy;
  for (const auto& p : judged)
    if (p.verdict.album_worthy) worthy.push_back(&p);
  std::sort(worthy.begin(), worthy.end(), [](auto* a, auto* b) { return a->sequence < b->sequence; });
  std::vector<std::string> moments;
  std::map<std::string, std::vector<const JudgedPhoto*>> by_moment;
  for (auto* p : worthy) {
    // Notes each key at its first photo, since the map would order the moments by key text.
    if (!by_moment.count(p->moment_key)) moments.push_back(p->moment_key);
    by_moment[p->moment_key].push_back(p);
  }
  for (auto& [key, list] : by_moment)
    std::stable_sort(list.begin(), list.end(),
                     [](auto* a, auto* b) { return a->verdict.story_rank > b->verdict.story_rank; });

  // Round by round, the next strongest of every moment.
  std::vector<const JudgedPhoto*> chosen;
  // Moments of 3, 1 and 2 photos with a limit of 5 give three photos in round 0, then one each
  // from the first and third.
  for (std::size_t round = 0; static_cast<int>(chosen.size()) < limit; ++round) {
    bool any = false;
    for (const auto& key : moments) {
      const auto& list = by_moment[key];
      if (round >= list.size() || static_cast<int>(chosen.size()) >= limit) continue;
      chosen.push_back(list[round]);
      any = true;
    }
    // A round that adds nothing means the lists are used up; without this a limit above the worthy
    // count would loop forever.
    if (!any) break;
  }
  std::sort(chosen.begin(), chosen.end(), [](auto* a, auto* b) { return a->sequence < b->sequence; });
  for (auto* p : chosen) {
    out.photo_ids.push_back(p->id);
    ++out.scene_breakdown[p->verdict.scene];
  }

  if (counts.total == 0) out.warnings.push_back("No photos in this album's collections yet");
  if (counts.pending > 0)
    out.warnings.push_back("Photo analysis still in progress — " +
                           std::to_string(counts.total - counts.pending) + " of " +
                           std::to_string(counts.total) + " photos analyzed");
  if (counts.failed > 0) out.warnings.push_back(plural(counts.failed, "photo") + " could not be analyzed");
  // Held back while photos are pending, as the worthy count may still grow.
  if (photo_count && static_cast<int>(worthy.size()) < *photo_count && counts.pending == 0)
    out.warnings.push_back("Only " + std::to_string(worthy.size()) +
                           " album-worthy photos — fewer than the " + std::to_string(*photo_count) +
                           " asked for");
  return out;
}

}  // namespace pelgo::service::albums
