#pragma once
// The photos proposed for an album: album-worthy ones only (culls and lesser duplicates stay
// out), spread over the moments so every part of the day is told, within what the page
// budget or the asked photo count allows; answered in capture order.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "albums/photo_judgement.hpp"

namespace pelgo::service::albums {

inline constexpr int kMaxAlbumPhotos = 200;

// Photos a page budget holds: 1 + max(1, floor(max(p - 1, 1) / 2)) x 20.
int photos_for_pages(int pages);

struct AnalysisCounts {
  int total = 0;    // photos of the album
  int pending = 0;  // not analysed yet (never asked, or queued)
  int failed = 0;
};

struct Selection {
  std::vector<std::string> photo_ids;
  std::vector<std::string> warnings;
  std::map<std::string, int> scene_breakdown;
};

// `judged` holds the analysed photos with their set facts.
Selection auto_select(const std::vector<JudgedPhoto>& judged, const AnalysisCounts& counts, int max_pages,
                      std::optional<int> photo_count);

}  // namespace pelgo::service::albums
