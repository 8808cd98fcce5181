/*
 * Turns analysed photos into an album document: a cover, a run of two-page spreads and the ids
 * that did not fit. lay_out_album sorts by sequence, takes out the cover, fills opening spreads
 * from the requested groups, drops the lowest-ranked photos beyond the page budget and cuts the
 * rest into contiguous groups. Each group is split into a left and a right page, whose template
 * depends on photo count and orientation. Photos travel as pointers into request.photos and are
 * told apart by address, so that vector must not change meanwhile.
 */
#include "albums/album_layout.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace pelgo::service::albums {

using Json = nlohmann::json;

// Hashes the text byte by byte with wrapping 64-bit arithmetic into 16 hex digits. Equal text
// gives an equal signature; changing either constant changes the signatures and the spread keys
// made from them.
std::string signature(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// Ratios below 0.95 count as portrait, so a nearly square 0.97 does not. "Mostly" means strictly
// more than half: six photos with three portraits give cols_3_3, with four rows_3_3.
std::string page_template_for(const std::vector<double>& aspect_ratios) {
  const std::size_t n = aspect_ratios.size();
  const auto portraits = static_cast<std::size_t>(
      std::count_if(aspect_ratios.begin(), aspect_ratios.end(), [](double a) { return a < 0.95; }));
  const bool all_portrait = portraits == n;
  const bool mostly_portrait = portraits * 2 > n;
  switch (n) {
    case 0:
    case 1:
      return "single_full_bleed";
    case 2:
      return all_portrait     ? "portrait_diptych"
             : portraits == 0 ? "collage_2_vertical"
                              : "collage_2_horizontal";
    case 3:
      return all_portrait ? "portrait_triptych" : "collage_1_over_2";
    case 4:
      return "collage_4_grid";
    case 5:
      return "collage_3_over_2";
    case 6:
      return mostly_portrait ? "rows_3_3" : "cols_3_3";
    case 7:
      return mostly_portrait ? "rows_3_4" : "cols_3_4";
    case 8:
      return mostly_portrait ? "rows_4_4" : "cols_4_4";
    case 9:
      return mostly_portrait ? "rows_3_3_3" : "cols_3_3_3";
    // Ten or more photos end here; page_json throws if the template has too few slots for them.
    default:
      return mostly_portrait ? "rows_5_5" : "cols_5_5";
  }
}

namespace {

Json page_json(const std::vector<const LayoutPhoto*>& photos, const TemplateCatalogue& catalogue) {
  std::vector<double> aspects;
  aspects.reserve(photos.size());
  for (auto* p : photos) aspects.push_back(p->aspect_ratio);
  const std::string id = page_template_for(aspects);
  // Checked before the slots are indexed below: photo i goes into slot i, so the order of photos
  // decides their places on the page.
  const PageTemplate* t = catalogue.page(id);
  if (!t || t->slots.size() < photos.size())
    throw std::logic_error("the template catalogue lacks '" + id + "'");
  Json slots = Json::array();
  for (std::size_t i = 0; i < photos.size(); ++i)
    slots.push_back({{"slot", t->slots[i]}, {"photo_id", photos[i]->id}});
  return {{"layout", id}, {"slots", slots}};
}

// Contiguous groups of the sequence, sizes as even as possible, with each cut moved by one
// photo when that puts it on a change of moment.
std::vector<std::vector<const LayoutPhoto*>> spread_groups(const std::vector<const LayoutPhoto*>& photos,
                                                           std::size_t spreads) {
  const std::size_t n = photos.size();
  std::vector<std::size_t> cuts;  // start of each group after the first
  // Integer division spreads the remainder: 11 photos on 3 spreads are cut at 3 and 7, giving
  // groups of 3, 4 and 4.
  for (std::size_t s = 1; s < spreads; ++s) cuts.push_back(s * n / spreads);
  auto boundary = [&](std::size_t at) {
    return at > 0 && at < n && photos[at]->moment_key != photos[at - 1]->moment_key;
  };
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    // lo is the previous cut after any move, hi the next cut before its own.
    const std::size_t lo = i == 0 ? 0 : cuts[i - 1], hi = i + 1 < cuts.size() ? cuts[i + 1] : n;
    if (boundary(cuts[i])) continue;
    // The earlier position is tried first, and both neighbouring groups must keep from two photos
    // to two full pages. In the 11-photo example, a change of moment at photo 6 moves the cut from
    // 7 to 6, for groups of 3, 3 and 5. The caller plans at least two photos per group, so cuts[i]
    // - 1 does not wrap.
    for (std::size_t cand : {cuts[i] - 1, cuts[i] + 1})
      if (cand >= lo + 2 && cand + 2 <= hi && cand - lo <= 2 * kPhotosPerPage &&
          hi - cand <= 2 * kPhotosPerPage && boundary(cand)) {
        cuts[i] = cand;
        break;
      }
  }
  std::vector<std::vector<const LayoutPhoto*>> groups;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= cuts.size(); ++k) {
    const std::size_t end = k < cuts.size() ? cuts[k] : n;
    groups.emplace_back(photos.begin() + static_cast<long>(start), photos.begin() + static_cast<long>(end));
    start = end;
  }
  return groups;
}

// The album's opening spreads: each group in order (its photos among `inside`, in capture
// order), one a spread, leaving at least one spread for the rest of the day.
std::vector<std::vector<const LayoutPhoto*>> opening_groups(const LayoutRequest& request,
                                                            const std::vector<const LayoutPhoto*>& inside,
                                                            std::size_t max_spreads) {
  std::vector<std::vector<const LayoutPhoto*>> out;
  // The caller passes at least 1 for max_spreads, so the subtraction does not wrap; with a single
  // spread there is no opening at all.
  const std::size_t limit =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(0, request.opening_spreads)), max_spreads - 1);
  if (limit == 0) return out;
  std::map<std::string, const LayoutPhoto*> by_id;
  for (auto* p : inside) by_id[p->id] = p;
  // Lives outside the loop so that a group with fewer than two usable photos carries over into the
  // next: one photo followed by a group of three makes a spread of four. A single photo left at
  // the end is not emitted and returns to the rest of the day.
  std::vector<const LayoutPhoto*> pending;
  for (const auto& ids : request.opening_groups) {
    for (const auto& id : ids) {
      auto it = by_id.find(id);
      // Skips the cover, unknown ids and photos already placed, since by_id loses each photo once
      // used. Photos beyond two full pages stay in by_id for a later group or the rest.
      if (it == by_id.end() || pending.size() >= 2 * static_cast<std::size_t>(kPhotosPerPage)) continue;
      pending.push_back(it->second);
      by_id.erase(it);
    }
    if (pending.size() < 2) continue;
    std::stable_sort(pending.begin(), pending.end(),
                     [](auto* a, auto* b) { return a->sequence < b->sequence; });
    out.push_back(std::move(pending));
    pending.clear();
    if (out.size() == limit) break;
  }
  return out;
}

}  // namespace

Json lay_out_album(const LayoutRequest& request, const TemplateCatalogue& catalogue) {
  std::vector<const LayoutPhoto*> ordered;
  for (const auto& p : request.photos) ordered.push_back(&p);
  // Stable, so photos with equal sequence keep the order of the request.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](auto* a, auto* b) { return a->sequence < b->sequence; });

  // Cover: the strongest hero, else the strongest photo; it is not repeated inside.
  const LayoutPhoto* cover = nullptr;
  // The pair compares hero first and rank second, so any hero beats any other photo. The strict
  // comparison leaves ties to the earlier photo; without photos cover stays null.
  for (auto* p : ordered)
    if (!cover || std::make_pair(p->hero, p->story_rank) > std::make_pair(cover->hero, cover->story_rank))
      cover = p;
  std::vector<const LayoutPhoto*> inside;
  for (auto* p : ordered)
    if (p != cover) inside.push_back(p);

  // The page budget: two pages a spread, at most kPhotosPerPage photos a page.
  const std::size_t max_spreads = static_cast<std::size_t>(std::max(1, request.max_pages / 2));
  auto groups = opening_groups(request, inside, max_spreads);
  std::set<const LayoutPhoto*> opened;
  for (const auto& g : groups) opened.insert(g.begin(), g.end());
  std::vector<const LayoutPhoto*> rest;
  for (auto* p : inside)
    if (!opened.count(p)) rest.push_back(p);

  // At least 1, because opening_groups leaves a spread free; std::clamp below relies on that for
  // its upper bound.
  const std::size_t free_spreads = max_spreads - groups.size();
  const std::size_t room = free_spreads * 2 * kPhotosPerPage;
  Json unused = Json::array();
  if (rest.size() > room) {
    // Rank only decides who stays. The kept photos are then filtered out of rest, which is still
    // in sequence order, while the unused ids are listed from strongest to weakest.
    std::vector<const LayoutPhoto*> by_rank = rest;
    std::stable_sort(by_rank.begin(), by_rank.end(),
                     [](auto* a, auto* b) { return a->story_rank > b->story_rank; });
    std::set<const LayoutPhoto*> keep(by_rank.begin(), by_rank.begin() + static_cast<long>(room));
    for (auto* p : by_rank)
      if (!keep.count(p)) unused.push_back(p->id);
    std::vector<const LayoutPhoto*> kept;
    for (auto* p : rest)
      if (keep.count(p)) kept.push_back(p);
    rest = std::move(kept);
  }

  // Two photos a spread at least, so no page stays empty.
  const std::size_t spreads = rest.empty() ? 0 : std::clamp<std::size_t>(rest.size() / 2, 1, free_spreads);
  Json spreads_json = Json::array();
  Json photo_order = Json::array();
  if (cover) photo_order.push_back(cover->id);
  if (spreads)
    for (auto& g : spread_groups(rest, spreads)) groups.push_back(std::move(g));
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& g = groups[i];
    std::vector<const LayoutPhoto*> left, right;
    auto hero = std::find_if(g.begin(), g.end(), [](auto* p) { return p->hero; });
    // Only the first hero in the group counts, and only if all the other photos fit on the
    // opposite page.
    if (hero != g.end() && g.size() >= 2 && g.size() - 1 <= static_cast<std::size_t>(kPhotosPerPage)) {
      // The hero gets its page on the side where it falls in the story.
      const bool hero_left = static_cast<std::size_t>(hero - g.begin()) * 2 < g.size();
      for (auto* p : g) (p == *hero ? (hero_left ? left : right) : (hero_left ? right : left)).push_back(p);
    } else {
      // An odd photo goes to the left page: five split into three and two.
      const std::size_t half = (g.size() + 1) / 2;
      left.assign(g.begin(), g.begin() + static_cast<long>(half));
      right.assign(g.begin() + static_cast<long>(half), g.end());
    }
    Json left_page = page_json(left, catalogue), right_page = page_json(right, catalogue);
    for (auto* p : left) photo_order.push_back(p->id);
    for (auto* p : right) photo_order.push_back(p->id);
    // Covers the template, slots and photo ids of both pages, so a change to any of them gives a
    // new signature. The key adds the position to its first 8 digits.
    const std::string sig = signature(left_page.dump() + right_page.dump());
    // Inside pages count from 2: the first spread is pages 2 and 3, the fifth 10 and 11.
    const int first_page = static_cast<int>(2 * (i + 1));
    spreads_json.push_back({{"key", "spread-" + std::to_string(i + 1) + "-" + sig.substr(0, 8)},
                            {"locked", false},
                            {"ai_sig", sig},
                            {"spread_index", static_cast<int>(i)},
                            {"page_numbers", {first_page, first_page + 1}},
                            {"section", g.front()->moment_key},
                            {"left", left_page},
                            {"right", right_page}});
  }

  Json cover_json = {{"layout", "cover_full_bleed"}, {"locked", false}};
  // Without photos the cover keeps its layout but has no photo_id, and cover_photo_id below is
  // left out as well.
  if (cover) cover_json["photo_id"] = cover->id;
  Json album = {
      {"title", request.title},
      {"cover", cover_json},
      {"back_cover", {{"layout", "cover_full_bleed"}, {"background_color", "#ffffff"}, {"locked", false}}},
      {"spreads", spreads_json},
      {"photo_order", photo_order},
      {"unused_photo_ids", unused},
      {"page_budget",
       {{"max_pages", request.max_pages}, {"used_pages", static_cast<int>(2 * groups.size())}}},
      {"album_size", request.album_size},
      {"options", request.options},
      {"generated_at", request.generated_at},
      {"quality_status", "pending"},
      {"layout_final", false}};
  if (cover) album["cover_photo_id"] = cover->id;
  return album;
}

}  // namespace pelgo::service::albums
