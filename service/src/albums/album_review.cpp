/*
 * Reviews an album record before printing and returns a summary, the issues and a fix for each.
 * `Review::run` takes the cover first and then the spreads in book order; each spread's slots
 * become frames in spread fractions, which are then checked for repeated photos, resolution and
 * face positions. Every finding goes through `add`, which also keeps the counts that `overall`
 * turns into words, so the summary has to be made last.
 */
#include "albums/album_review.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "albums/album_record.hpp"

namespace pelgo::service::albums {

using Json = nlohmann::json;

namespace {

// One placed photo. `crop` is the part of the photo to show, in fractions of the photo; without it
// the crop is worked out in `visible`.
struct Frame {
  std::string photo_id;
  Rect rect;  // spread fractions
  std::optional<Rect> crop;
};

// Accepts a rectangle only if it lies within the unit square, with 1e-6 of slack for rounding in
// stored fractions. Width and height must be positive because `check_faces` divides by those of
// the crop.
std::optional<Rect> rect_of(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  for (const char* k : {"x", "y", "w", "h"})
    if (!j.contains(k) || !j[k].is_number()) return std::nullopt;
  Rect r{j["x"].get<double>(), j["y"].get<double>(), j["w"].get<double>(), j["h"].get<double>()};
  if (r.w <= 0 || r.h <= 0 || r.x < -1e-6 || r.y < -1e-6 || r.x + r.w > 1 + 1e-6 || r.y + r.h > 1 + 1e-6)
    return std::nullopt;
  return r;
}

// Strict comparison: ranges that merely touch do not overlap.
bool overlaps(double a0, double a1, double b0, double b1) { return a0 < b1 && b0 < a1; }

std::string plural(std::size_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Serves a single run: findings pile up in its members, and it holds references to the album,
// photos and catalogue, which must outlive it.
class Review {
 public:
  Review(const Json& album, const std::map<std::string, ReviewPhoto>& photos,
         const TemplateCatalogue& catalogue)
      : album_(album), photos_(photos), catalogue_(catalogue) {
    const Json size = album.value("album_size", Json::object());
    // The size is taken only when both sides are positive, so a half-given size never mixes with a
    // default.
    if (size.is_object() && size.value("width_in", 0.0) > 0 && size.value("height_in", 0.0) > 0) {
      page_w_ = size["width_in"].get<double>();
      page_h_ = size["height_in"].get<double>();
    }
  }

  Json run() {
    if (auto cover = cover_photo_id(album_); !cover.empty()) {
      // The cover is registered first, so a spread that uses the same photo is reported as
      // repeating the cover.
      use_photo(cover, kCoverIndex, "Cover");
      // The front cover is one page: its photo fills it.
      check_resolution(Frame{cover, Rect{}, std::nullopt}, kCoverIndex, "Cover", page_w_);
    }
    const Json spreads = album_.value("spreads", Json::array());
    for (std::size_t i = 0; i < spreads.size(); ++i) review_spread(spreads[i], static_cast<int>(i));
    return {{"overall", overall()}, {"issues", issues_}, {"fixes", fixes_}};
  }

 private:
  // Both lists grow together, so the fix at a given position answers the issue at the same
  // position.
  void add(const std::string& kind, int index, const std::string& issue, const std::string& fix) {
    issues_.push_back({{"issue", issue}, {"spread_index", index}, {"kind", kind}});
    fixes_.push_back({{"fix", fix}, {"spread_index", index}, {"kind", kind}});
    ++counts_[kind];
  }

  std::string name_of(const std::string& id) const {
    auto p = photos_.find(id);
    return p != photos_.end() && !p->second.file_name.empty() ? p->second.file_name : "A photo";
  }

  void use_photo(const std::string& id, int index, const std::string& label) {
    // `try_emplace` keeps the first label, so later uses are compared with the first: a photo on
    // the cover and on two spreads gives two issues, both naming the cover.
    auto [it, fresh] = first_use_.try_emplace(id, label);
    if (!fresh)
      add("duplicate_photo", index, name_of(id) + " appears twice: on " + it->second + " and " + label,
          "Replace one of the two on " + label + " with a photo that is not in the album yet.");
  }

  // Frames of one page; a whole-spread template's frame spans both pages.
  void page_frames(const Json& page, Side side, std::vector<Frame>& frames, int& empty, bool& unknown) {
    // A missing page arrives as null and adds nothing, neither an unknown layout nor empty frames.
    if (!page.is_object()) return;
    const std::string layout = page.value("layout", "");
    const PageTemplate* t = catalogue_.page(layout);
    if (!t) unknown = true;
    const Gap gap = Gap::uniform(catalogue_.default_gap());
    std::set<std::string> filled;
    for (const Json& slot : page.value("slots", Json::array())) {
      if (!slot.is_object()) continue;
      const std::string name = slot.value("slot", "");
      const std::string id = slot.contains("photo_id") && slot["photo_id"].is_string()
                                 ? slot["photo_id"].get<std::string>()
                                 : "";
      // A slot without a photo is not marked as filled, so the count at the end finds it.
      if (id.empty()) continue;
      filled.insert(name);
      Frame f{id, catalogue_.slot_to_spread(layout, name, side, gap), rect_of(slot.value("crop", Json()))};
      // Stored bounds replace the template's rectangle. They are page fractions, so x and width
      // are halved and the right page is shifted by 0.5: x 0.2 and width 0.6 become 0.1 and 0.3 on
      // the left, 0.6 and 0.3 on the right. A whole-spread template keeps its own rectangle, since
      // halving would shrink a frame that covers both pages.
      if (auto b = rect_of(slot.value("bounds", Json()));
          b && !(t && t->kind == PageTemplate::Kind::whole_spread))
        f.rect = Rect{(side == Side::left ? 0 : 0.5) + b->x * 0.5, b->y, b->w * 0.5, b->h};
      frames.push_back(f);
    }
    // Empty frames can be counted only for a known template, since its slot list says which names
    // to expect.
    if (t)
      for (const auto& s : t->slots) empty += !filled.count(s);
  }

  void review_spread(const Json& spread, int index) {
    if (!spread.is_object()) return;
    const std::string label = spread_label(spread, index);
    std::vector<Frame> frames;
    int empty = 0;
    bool unknown = false;
    page_frames(spread.value("left", Json()), Side::left, frames, empty, unknown);
    // Kept apart from the left frames so that the two sides can be compared before merging.
    std::vector<Frame> right;
    page_frames(spread.value("right", Json()), Side::right, right, empty, unknown);
    for (auto& f : right) {
      // The two halves of one panorama are one frame.
      const bool same_panorama = std::any_of(frames.begin(), frames.end(), [&](const Frame& l) {
        // Both frames must span nearly the whole spread. Without this merge a panorama would be
        // reported as a repeat of itself, while the same photo in two ordinary page frames is
        // still reported.
        return l.photo_id == f.photo_id && l.rect.w > 0.99 && f.rect.w > 0.99;
      });
      if (!same_panorama) frames.push_back(f);
    }
    // The flag is shared by both pages, so a spread gets at most one such issue.
    if (unknown)
      add("unknown_layout", index, label + " uses a page layout the template catalogue does not know",
          "Pick a layout for " + label + " again.");
    // Returning here keeps an empty spread from being reported for its empty frames as well.
    if (frames.empty()) {
      add("empty_spread", index, label + " is empty",
          "Add photos to " + label + " or remove the spread; it would print as blank pages.");
      return;
    }
    if (empty > 0)
      add("empty_frames", index, label + " has " + plural(static_cast<std::size_t>(empty), "empty frame"),
          "Re-layout " + label + " so it fits the photos it has, or fill the empty frames.");
    for (const Frame& f : frames) {
      use_photo(f.photo_id, index, label);
      check_resolution(f, index, label, 2 * page_w_);
      check_faces(f, index, label);
    }
  }

  // The part of the photo the frame shows.
  Rect visible(const Frame& f, const ReviewPhoto& p, double sheet_w) const {
    // A stored crop wins. Otherwise the photo is centred and fills the frame, losing its sides or
    // its top and bottom. On 12 by 12 inch pages a full-page frame has aspect 1, so a 6000 by 4000
    // photo (1.5) shows 0.667 of its width, starting at 0.167. Callers must have ruled out a photo
    // height of 0.
    if (f.crop) return *f.crop;
    const double frame_aspect = (f.rect.w * sheet_w) / (f.rect.h * page_h_);
    const double photo_aspect = double(p.width) / p.height;
    if (photo_aspect > frame_aspect) {
      const double w = frame_aspect / photo_aspect;
      return {(1 - w) / 2, 0, w, 1};
    }
    const double h = photo_aspect / frame_aspect;
    return {0, (1 - h) / 2, 1, h};
  }

  void check_resolution(const Frame& f, int index, const std::string& label, double sheet_w) {
    auto p = photos_.find(f.photo_id);
    // A photo that is not in the map or has no known size cannot be measured and is passed over.
    if (p == photos_.end() || p->second.width <= 0 || p->second.height <= 0) return;
    const Rect crop = visible(f, p->second, sheet_w);
    // Pixels shown per printed inch, taking the weaker direction, as a stored crop may not match
    // the frame's shape. The 6000 by 4000 photo on a 12 inch page shows 4000 pixels over 12 inches
    // each way, about 333 DPI.
    const double dpi = std::min(crop.w * p->second.width / (f.rect.w * sheet_w),
                                crop.h * p->second.height / (f.rect.h * page_h_));
    // The tiny allowance lets a photo exactly at the limit pass despite rounding.
    if (dpi + 1e-9 >= kPrintDpi) return;
    const long shown = std::lround(dpi);
    add("low_resolution", index,
        name_of(f.photo_id) + " on " + label + " prints at " + std::to_string(shown) + " DPI, below " +
            std::to_string(static_cast<int>(kPrintDpi)),
        "Give " + name_of(f.photo_id) + " a smaller frame on " + label + ", or use a larger file of it.");
  }

  // Reports at most one gutter and one trim issue per frame, however many faces are affected.
  void check_faces(const Frame& f, int index, const std::string& label) {
    auto p = photos_.find(f.photo_id);
    if (p == photos_.end() || p->second.faces.empty() || p->second.width <= 0 || p->second.height <= 0)
      return;
    const double sheet_w = 2 * page_w_;
    const Rect crop = visible(f, p->second, sheet_w);
    // The margin in inches as a fraction of the sheet: 0.375 inch is 0.015625 of a 24 inch wide
    // spread but 0.03125 of a 12 inch height, hence one value for each direction.
    const double band_x = kSafeMarginIn / sheet_w, band_y = kSafeMarginIn / page_h_;
    bool gutter = false, trim = false;
    for (const Box& face : p->second.faces) {
      // The visible part of the face, in spread fractions.
      const double x0 = std::max(face.x, crop.x), x1 = std::min(face.x + face.w, crop.x + crop.w);
      const double y0 = std::max(face.y, crop.y), y1 = std::min(face.y + face.h, crop.y + crop.h);
      // A face the crop cuts away completely cannot be in the way.
      if (x1 <= x0 || y1 <= y0) continue;
      // Goes from photo to crop to spread. With a crop from 0.167 of width 0.667 in a left-page
      // frame (x 0, width 0.5), a face edge at 0.5 is halfway across the crop and lands at 0.25 of
      // the spread.
      const double sx0 = f.rect.x + (x0 - crop.x) / crop.w * f.rect.w,
                   sx1 = f.rect.x + (x1 - crop.x) / crop.w * f.rect.w;
      const double sy0 = f.rect.y + (y0 - crop.y) / crop.h * f.rect.h,
                   sy1 = f.rect.y + (y1 - crop.y) / crop.h * f.rect.h;
      // The gutter is a band on both sides of the fold at 0.5, while the trim test below looks at
      // the outer edges of the spread; one frame can fail both.
      gutter = gutter || overlaps(sx0, sx1, 0.5 - band_x, 0.5 + band_x);
      trim = trim || sx0 < band_x || sx1 > 1 - band_x || sy0 < band_y || sy1 > 1 - band_y;
    }
    if (gutter)
      add("face_in_gutter", index,
          "A face in " + name_of(f.photo_id) + " sits in the binding gutter on " + label,
          "Move " + name_of(f.photo_id) + " off the fold on " + label +
              " or pan its crop so the face clears the middle.");
    if (trim)
      add("face_at_trim", index, "A face in " + name_of(f.photo_id) + " is close to the trim on " + label,
          "Pan or shrink " + name_of(f.photo_id) + " on " + label +
              " so the face stays 0.375″ inside the edge.");
  }

  std::string overall() const {
    if (issues_.empty())
      return "Ready to print: every photo has at least 300 DPI, no face sits in the fold or at the trim, no photo is used "
             "twice and no frame is empty.";
    struct Words {
      const char* kind;
      const char* one;
      const char* many;
    };
    // Sets the order of the kinds in the summary. A kind passed to `add` but not listed here would
    // count in the total and go unnamed in the parts, so a new check needs a row.
    static const Words kWords[] = {{"empty_spread", "empty spread", "empty spreads"},
                                   {"empty_frames", "spread with empty frames", "spreads with empty frames"},
                                   {"unknown_layout", "unknown layout", "unknown layouts"},
                                   {"duplicate_photo", "repeated photo", "repeated photos"},
                                   {"low_resolution", "low-resolution photo", "low-resolution photos"},
                                   {"face_in_gutter", "face in the gutter", "faces in the gutter"},
                                   {"face_at_trim", "face at the trim", "faces at the trim"}};
    std::string parts;
    for (const auto& w : kWords) {
      auto c = counts_.find(w.kind);
      if (c == counts_.end()) continue;
      parts +=
          (parts.empty() ? "" : ", ") + std::to_string(c->second) + " " + (c->second == 1 ? w.one : w.many);
    }
    // One empty spread and two repeated photos read "3 things to fix before printing: 1 empty
    // spread, 2 repeated photos."
    return plural(issues_.size(), "thing") + " to fix before printing: " + parts + ".";
  }

  const Json& album_;
  const std::map<std::string, ReviewPhoto>& photos_;
  const TemplateCatalogue& catalogue_;
  // The size of one page in inches, used when the album gives no usable size; a spread is twice as
  // wide.
  double page_w_ = 12, page_h_ = 12;
  // Photo id to the label of the place it was first seen.
  std::map<std::string, std::string> first_use_;
  std::map<std::string, std::size_t> counts_;
  Json issues_ = Json::array(), fixes_ = Json::array();
};

}  // namespace

Json review_album(const Json& album, const std::map<std::string, ReviewPhoto>& photos,
                  const TemplateCatalogue& catalogue) {
  return Review(album, photos, catalogue).run();
}

}  // namespace pelgo::service::albums
