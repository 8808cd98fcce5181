/*
 * Scores photos and ranks them against each other using only their measured signals; no pixels are
 * read here. judge_photo must run first for each photo, because judge_album reads its verdicts.
 * judge_album then works in a fixed order: capture order and moments, near-duplicates, heroes, and
 * finally usage and description. Each step depends on the one before, since culling a duplicate
 * changes who can be a hero, and heroes decide the usage.
 */
#include "albums/photo_judgement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <numeric>

namespace pelgo::service::albums {
namespace {

int clamp100(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 100.0))); }

// The tests run from most to least specific. A face of 0.3 or more of the height wins over the
// count, so three people with one face at 0.35 are a "closeup", while at 0.2 they are a "group".
std::string shot_type_of(const PhotoSignals& s) {
  if (!s.faces.empty()) {
    // Relies on the faces being stored largest first.
    const double face = s.faces.front().h;  // largest face, as a share of the frame's height
    if (face >= 0.3) return "closeup";
    if (s.faces.size() >= 3) return "group";
    if (face >= 0.12) return "portrait";
    return "wide";
  }
  // Without faces, a busy frame (many edge pixels) counts as a detail shot.
  return s.edge_density >= 0.12 ? "detail" : "wide";
}

}  // namespace

std::optional<long long> iso_seconds(const std::string& iso) {
  std::tm tm{};
  int y, mo, d, h, mi, sec;
  // All six fields must be read. Text after the seconds is ignored, so a zone suffix would not
  // shift the time.
  if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &sec) != 6)
    return std::nullopt;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = sec;
  // timegm reads the fields as UTC, so the result does not depend on the server's time zone. Only
  // differences between photos matter here.
  return static_cast<long long>(timegm(&tm));
}

Verdict judge_photo(const PhotoSignals& s) {
  Verdict v;
  v.shot_type = shot_type_of(s);
  const std::size_t faces = s.faces.size();
  v.scene = faces >= 3 ? "group" : faces > 0 ? "people" : v.shot_type == "detail" ? "details" : "scenery";
  v.subject_focus = faces > 0 ? "people" : v.shot_type == "detail" ? "detail" : "scene";

  // Both must hold: a flat tone and almost no edges.
  const bool featureless = s.contrast < 0.02 && s.edge_density < 0.002;
  const bool overexposed = s.brightness > 0.88 || s.clipped_highlights > 0.3;
  const bool underexposed = s.brightness < 0.1 || s.crushed_shadows > 0.5;
  // The first matching reason wins. A blank white frame is reported as featureless, not as
  // overexposed, and judge_album relies on that reason to keep such frames out of duplicate
  // matching.
  if (featureless)
    v.cull_reason = "no_subject_low_emotion";
  else if (overexposed || underexposed)
    v.cull_reason = "bad_exposure";
  else if (s.sharpness < kBlurThreshold)
    v.cull_reason = "blurry";
  v.album_worthy = v.cull_reason.empty();

  // Emotion: people first (how many, how close), then warmth and a lively, well-lit frame.
  double emotion = 15;
  if (faces > 0) {
    // Two faces, the larger 0.15 high, give 35 + 5 + 10 on top of the base 15, so 65. A warm tone
    // (8), brightness 0.5 (7) and contrast 0.2 (8) bring it to 88.
    emotion += 35 + std::min(15.0, 5.0 * double(faces - 1)) + 20.0 * std::min(1.0, s.faces.front().h / 0.3);
  }
  emotion += s.dominant_tone == "warm" ? 8 : s.dominant_tone == "neutral" ? 3 : 0;
  if (s.brightness >= 0.35 && s.brightness <= 0.75) emotion += 7;
  emotion += std::min(10.0, s.contrast * 40.0);
  // Halved before the rank is computed, so a culled photo loses there too.
  if (!v.album_worthy) emotion *= 0.5;
  v.emotion_score = clamp100(emotion);

  // Story rank: technical quality (focus, exposure) plus emotion and the presence of people.
  const double focus = std::clamp(std::log10(std::max(s.sharpness, 1.0) / kBlurThreshold) / 1.5, 0.0, 1.0);
  const double exposure = std::clamp(1.0 - std::abs(s.brightness - 0.5) * 2.0, 0.0, 1.0);
  // With sharpness 5000 focus is log10(10) / 1.5 = 0.67. At brightness 0.5 and emotion 88 with
  // faces, the rank is 23.3 + 15 + 35.2 + 10, rounded to 84.
  double rank = 35.0 * focus + 15.0 * exposure + 0.4 * v.emotion_score + (faces > 0 ? 10.0 : 0.0);
  // The cap keeps culled photos well below the thresholds for features (55) and heroes (60).
  if (!v.album_worthy) rank = std::min(rank, 20.0);
  v.story_rank = clamp100(rank);
  return v;
}

void judge_album(std::vector<JudgedPhoto>& photos) {
  // Capture order: dated photos by time, undated ones after them in list order.
  std::vector<std::size_t> order(photos.size());
  std::iota(order.begin(), order.end(), 0);
  // A capture time that cannot be parsed makes the photo undated.
  auto time_of = [&](std::size_t i) {
    return photos[i].signals.captured_at ? iso_seconds(*photos[i].signals.captured_at) : std::nullopt;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto ta = time_of(a), tb = time_of(b);
    if (ta.has_value() != tb.has_value()) return ta.has_value();
    if (ta && *ta != *tb) return *ta < *tb;
    // Equal times, as in a burst within one second, fall back to the album's list order.
    return photos[a].position < photos[b].position;
  });

  int moment = 0;
  std::optional<long long> last_time;
  std::string last_group;
  bool first = true;
  for (std::size_t k = 0; k < order.size(); ++k) {
    JudgedPhoto& p = photos[order[k]];
    p.sequence = static_cast<int>(k + 1);
    const auto t = time_of(order[k]);
    // Two dated photos split when more than 1200 seconds apart; exactly 1200 stays together. The
    // gap is measured from the previous photo, so a moment may last much longer than that. Passing
    // from dated to undated photos also splits, and among undated ones a change of group does.
    const bool split =
        first || (t && last_time ? *t - *last_time > kMomentGapSeconds
                                 : t.has_value() != last_time.has_value() || (!t && p.group != last_group));
    if (split) ++moment;
    p.moment_key = "moment-" + std::to_string(moment);
    last_time = t;
    last_group = p.group;
    first = false;
  }

  // Near-duplicates: in capture order, a photo joins the first cluster whose first photo is
  // close enough, so a slow drift across a series never chains distinct shots together.
  // Featureless frames stay out (their hashes say nothing).
  auto hashable = [&](const JudgedPhoto& p) { return p.verdict.cull_reason != "no_subject_low_emotion"; };
  std::vector<std::vector<std::size_t>> leaders;
  for (std::size_t i : order) {
    if (!hashable(photos[i])) continue;
    auto home = std::find_if(leaders.begin(), leaders.end(), [&](const std::vector<std::size_t>& c) {
      return hamming_distance(photos[c.front()].signals.phash, photos[i].signals.phash) <= kDuplicateDistance;
    });
    if (home == leaders.end())
      leaders.push_back({i});
    else
      home->push_back(i);
  }
  int cluster_number = 0;
  for (const auto& members : leaders) {
    // A photo without a near-duplicate gets no cluster id.
    if (members.size() < 2) continue;
    const std::string id = "similar-" + std::to_string(++cluster_number);
    std::size_t best = members.front();
    for (std::size_t i : members) {
      const auto& c = photos[i].verdict;
      const auto& b = photos[best].verdict;
      // A worthy photo beats an unworthy one whatever their ranks; otherwise the higher rank wins.
      // On a tie the earlier capture stays best.
      if (c.album_worthy != b.album_worthy ? c.album_worthy : c.story_rank > b.story_rank) best = i;
    }
    for (std::size_t i : members) {
      photos[i].duplicate_cluster_id = id;
      // Photos already culled keep their own reason and rank, but still carry the cluster id.
      if (i != best && photos[i].verdict.album_worthy) {
        photos[i].verdict.album_worthy = false;
        photos[i].verdict.cull_reason = "duplicate";
        photos[i].verdict.story_rank = std::min(photos[i].verdict.story_rank, 20);
      }
    }
  }

  // Heroes: the strongest worthy photo of each moment, when it is strong enough.
  std::map<std::string, std::size_t> best_of_moment;
  // Runs after the duplicates are culled, so a moment's hero is never a discarded copy. Ties go to
  // the earlier photo, and a moment with no worthy photo has no entry.
  for (std::size_t i : order) {
    const auto& p = photos[i];
    if (!p.verdict.album_worthy) continue;
    auto it = best_of_moment.find(p.moment_key);
    if (it == best_of_moment.end() || p.verdict.story_rank > photos[it->second].verdict.story_rank)
      best_of_moment[p.moment_key] = i;
  }
  for (const auto& [moment_key, i] : best_of_moment)
    if (photos[i].verdict.story_rank >= 60) photos[i].hero = true;

  for (auto& p : photos) {
    const auto& v = p.verdict;
    // The order matters: a hero also has a rank above 55 and would otherwise be a "feature".
    p.recommended_usage = !v.album_worthy      ? "skip"
                          : p.hero             ? "full_page"
                          : v.story_rank >= 55 ? "feature"
                                               : "grid";
    // Built from the signals, for example "Portrait, 2 faces, warm tones" or "Wide, black and
    // white".
    std::string text = v.shot_type;
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const std::size_t faces = p.signals.faces.size();
    if (faces > 0) text += ", " + std::to_string(faces) + (faces == 1 ? " face" : " faces");
    text += p.signals.black_and_white ? ", black and white" : ", " + p.signals.dominant_tone + " tones";
    p.description = text;
  }
}

}  // namespace pelgo::service::albums
