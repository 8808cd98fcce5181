#pragma once
// The album page template catalogue, read from the data file the interface reads too
// (assets/album-templates.json): template ids and slot names for the album record, and where
// each slot lies on its page and on the two-page spread.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelgo::service::albums {

// Fractions of a page (or of the whole spread, x = 0.5 at the fold).
struct Rect {
  double x = 0, y = 0, w = 1, h = 1;
};

// Horizontal and vertical page fractions between frames, and the part of each page kept free
// beside the fold.
struct Gap {
  double x = 0;
  double y = 0;
  double spine = 0;
  static Gap uniform(double g) { return {g, g, 0}; }
};

enum class Side { left, right };
enum class Fit { fill, fit };

// A box split into rows or columns with the gap between parts, or one slot filling it.
struct LayoutNode {
  enum class Kind { slot, rows, cols } kind = Kind::slot;
  std::string slot;
  std::optional<Rect> rect;  // a fixed place inside the box
  std::vector<LayoutNode> parts;
  std::vector<double> weights;  // empty: equal parts
};

struct SpanFamily {
  std::string key;
  int left = 0;
  int right = 0;
  double hero_from = 0;
  double hero_to = 0;
};

struct PageTemplate {
  enum class Kind { page, whole_spread, spanning } kind = Kind::page;
  std::string id;
  std::string label;
  std::string best_for;
  std::vector<std::string> slots;
  Fit fit = Fit::fill;
  LayoutNode layout;  // page and whole-spread templates
  SpanFamily family;  // spanning heroes
  Side side = Side::left;
};

using SlotRects = std::vector<std::pair<std::string, Rect>>;

class TemplateCatalogue {
 public:
  // Throws std::invalid_argument naming the faulty entry.
  static TemplateCatalogue parse(std::string_view json);

  const std::vector<PageTemplate>& pages() const { return pages_; }
  const PageTemplate* page(std::string_view id) const;
  double default_gap() const { return default_gap_; }
  // "hero" or "standard".
  std::string role_for_slot(std::string_view slot) const;

  // Page rectangles of every slot in slot order; none for an unknown template.
  SlotRects page_slot_rects(std::string_view template_id, const Gap& gap) const;
  // A slot the template lacks, or an unknown template, is the whole page.
  Rect page_slot_rect(std::string_view template_id, std::string_view slot, const Gap& gap) const;
  // The slot on the spread: pages shrink away from the fold by the spine part of the gap,
  // except spanning heroes; the panorama's slot is the whole spread.
  Rect slot_to_spread(std::string_view template_id, std::string_view slot, Side side, const Gap& gap) const;

 private:
  double default_gap_ = 0;
  std::vector<std::string> hero_slots_;
  std::vector<PageTemplate> pages_;
};

// Spread rectangles of a spanning-hero family: "hero", "l1"…, "r1"….
SlotRects spanning_spread_rects(const SpanFamily& family, const Gap& gap);

}  // namespace pelgo::service::albums
