#pragma once
// The album's view of analysed photos. Per photo, from its own signals: cull reason, shot
// type, scene, emotion and story rank. Over the album's photos together: capture order,
// moments (capture-time clusters), near-duplicate clusters (best of each kept) and heroes.
#include <optional>
#include <string>
#include <vector>

#include "albums/photo_signals.hpp"

namespace pelgo::service::albums {

// Below this Laplacian variance (sharpest tile of the 512-pixel picture) a photo is blurry.
inline constexpr double kBlurThreshold = 500.0;
// Perceptual hashes this close (bits of 64) are the same shot.
inline constexpr int kDuplicateDistance = 6;
// A pause this long between captures starts a new moment.
inline constexpr long long kMomentGapSeconds = 20 * 60;

struct Verdict {
  bool album_worthy = true;
  std::string cull_reason;    // empty when worthy
  std::string shot_type;      // "closeup", "portrait", "group", "wide", "detail"
  std::string scene;          // "people", "group", "details", "scenery"
  std::string subject_focus;  // "people", "detail", "scene"
  int emotion_score = 0;      // 0..100
  int story_rank = 0;         // 0..100
};

Verdict judge_photo(const PhotoSignals& s);

struct JudgedPhoto {
  std::string id;
  std::string group;  // the photo's collection: undated photos form moments per collection
  int position = 0;   // order within the album's photo list
  PhotoSignals signals;
  Verdict verdict;
  // Set by judge_album:
  int sequence = 0;  // 1-based capture order
  std::string moment_key;
  std::string duplicate_cluster_id;
  bool hero = false;
  std::string recommended_usage;  // "full_page", "feature", "grid", "skip"
  std::string description;
};

// Fills the set facts of every photo (all of them analysed) and culls the lesser duplicates.
void judge_album(std::vector<JudgedPhoto>& photos);

// Seconds since the epoch of "YYYY-MM-DDTHH:MM:SS" (read as UTC); nothing when malformed.
std::optional<long long> iso_seconds(const std::string& iso);

}  // namespace pelgo::service::albums
