/*
 * Reads the template catalogue from JSON into checked PageTemplate values and computes where their
 * slots lie. Parsing throws at the first faulty entry, so the geometry code can rely on matching
 * weights and unique slot names. Ordinary templates are trees of rows and columns laid out in page
 * fractions, while spanning heroes are laid out on the whole spread and converted to page
 * fractions. slot_to_spread takes either kind back to spread fractions, where each page is half as
 * wide.
 */
#include "albums/templates.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <stdexcept>

namespace pelgo::service::albums {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::invalid_argument("album templates: " + where + ": " + what);
}

const json& object(const json& v, const std::string& where) {
  if (!v.is_object()) fail(where, "expected an object");
  return v;
}
const json& list(const json& v, const std::string& where) {
  if (!v.is_array()) fail(where, "expected a list");
  return v;
}
// An absent key gives a shared static null, so the returned reference stays valid and the type
// check around the call reports the missing field under its own name.
const json& field(const json& o, const char* key) {
  static const json missing;
  auto it = o.find(key);
  return it == o.end() ? missing : *it;
}
std::string text(const json& v, const std::string& where) {
  if (!v.is_string() || v.get_ref<const std::string&>().empty()) fail(where, "expected a non-empty string");
  return v.get<std::string>();
}
double number(const json& v, const std::string& where) {
  if (!v.is_number() || !std::isfinite(v.get<double>())) fail(where, "expected a number");
  return v.get<double>();
}

// Builds the tree by recursion, extending 'where' on the way down so that an error names its exact
// place, such as "layout.rows[0].cols[1]". If several keys are present, 'slot' wins over 'rows',
// and 'rows' over 'cols'.
LayoutNode read_node(const json& v, const std::string& where) {
  const json& o = object(v, where);
  LayoutNode node;
  if (o.contains("slot")) {
    node.slot = text(o["slot"], where + ".slot");
    if (o.contains("rect")) {
      const json& r = list(o["rect"], where + ".rect");
      if (r.size() != 4) fail(where + ".rect", "expected x, y, w, h");
      node.rect = Rect{number(r[0], where + ".rect"), number(r[1], where + ".rect"),
                       number(r[2], where + ".rect"), number(r[3], where + ".rect")};
    }
    return node;
  }
  const bool rows = o.contains("rows");
  if (!rows && !o.contains("cols")) fail(where, "expected 'slot', 'rows' or 'cols'");
  const std::string axis = rows ? "rows" : "cols";
  node.kind = rows ? LayoutNode::Kind::rows : LayoutNode::Kind::cols;
  const json& parts = list(o[axis], where + "." + axis);
  if (parts.empty()) fail(where + "." + axis, "is empty");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    node.parts.push_back(read_node(parts[i], where + "." + axis + "[" + std::to_string(i) + "]"));
  }
  if (o.contains("weights")) {
    for (const json& w : list(o["weights"], where + ".weights"))
      node.weights.push_back(number(w, where + ".weights"));
    // place() indexes the weights by part and divides by their sum, so a short list or a zero sum
    // would break it.
    if (node.weights.size() != node.parts.size() ||
        std::any_of(node.weights.begin(), node.weights.end(), [](double w) { return w <= 0; })) {
      fail(where + ".weights", "needs one positive weight per part");
    }
  }
  return node;
}

// Walks depth first in the same order as place(), so a template's slot list and its rectangles
// line up.
void collect_slots(const LayoutNode& node, std::vector<std::string>& out) {
  if (node.kind == LayoutNode::Kind::slot) {
    out.push_back(node.slot);
    return;
  }
  for (const LayoutNode& part : node.parts) collect_slots(part, out);
}

// Divides the box among the parts by weight after taking out the gaps, then recurses. For columns
// in a box of width 1 with a gap of 0.04 and weights 1 and 2, 0.96 is shared as 0.32 and 0.64, and
// the second part starts at 0.36.
void place(const LayoutNode& node, const Rect& box, double gx, double gy, SlotRects& out) {
  if (node.kind == LayoutNode::Kind::slot) {
    if (!node.rect) {
      out.emplace_back(node.slot, box);
      return;
    }
    // A fixed rectangle is in fractions of the enclosing box, not of the page: x = 0.5 in a box
    // that starts at 0.5 and is 0.5 wide lands at 0.75.
    const Rect& r = *node.rect;
    out.emplace_back(node.slot, Rect{box.x + r.x * box.w, box.y + r.y * box.h, r.w * box.w, r.h * box.h});
    return;
  }
  const bool along_x = node.kind == LayoutNode::Kind::cols;
  const double gap = along_x ? gx : gy;
  const double start = along_x ? box.x : box.y;
  const double extent = along_x ? box.w : box.h;
  const std::size_t n = node.parts.size();
  const double total =
      node.weights.empty() ? double(n) : std::accumulate(node.weights.begin(), node.weights.end(), 0.0);
  // The gap is a page fraction and is not scaled with the box, so frames in nested boxes stand as
  // far apart as those at the top level.
  const double avail = extent - double(n - 1) * gap;
  double pos = start;
  for (std::size_t i = 0; i < n; ++i) {
    const double size = avail * (node.weights.empty() ? 1.0 : node.weights[i]) / total;
    Rect part = box;
    (along_x ? part.x : part.y) = pos;
    (along_x ? part.w : part.h) = size;
    place(node.parts[i], part, gx, gy, out);
    pos += size + gap;
  }
}

double page_origin(Side side) { return side == Side::left ? 0.0 : 0.5; }

PageTemplate read_template(const json& v, const std::string& where) {
  const json& o = object(v, where);
  PageTemplate t;
  // The id is read first because the later checks use it to name the faulty template.
  t.id = text(field(o, "id"), where + ".id");
  t.label = text(field(o, "label"), t.id + ".label");
  if (o.contains("best_for")) t.best_for = text(o["best_for"], t.id + ".best_for");
  const json& fit = field(o, "fit");
  if (!fit.is_null()) {
    const std::string f = text(fit, t.id + ".fit");
    if (f != "fill" && f != "fit") fail(t.id + ".fit", "expected 'fill' or 'fit'");
    t.fit = f == "fit" ? Fit::fit : Fit::fill;
  }
  t.layout = read_node(field(o, "layout"), t.id + ".layout");
  collect_slots(t.layout, t.slots);
  // Rectangles are looked up by slot name and the first match wins, so a repeated name would hide
  // the later slot.
  if (std::set<std::string>(t.slots.begin(), t.slots.end()).size() != t.slots.size())
    fail(t.id, "repeats a slot name");
  // Only the JSON literal true matches; 1 or "true" leaves an ordinary page template.
  if (field(o, "whole_spread") == true) t.kind = PageTemplate::Kind::whole_spread;
  return t;
}

// Turns each family into two page templates, one per side, with ids made of the key plus "_left"
// or "_right".
std::vector<PageTemplate> read_spanning(const json& v) {
  const json& o = object(v, "spanning_heroes");
  const std::string label_left = text(field(o, "label_left"), "spanning_heroes.label_left");
  const std::string label_right = text(field(o, "label_right"), "spanning_heroes.label_right");
  const std::string best_for = text(field(o, "best_for"), "spanning_heroes.best_for");
  std::vector<PageTemplate> out;
  const json& families = list(field(o, "families"), "spanning_heroes.families");
  for (std::size_t i = 0; i < families.size(); ++i) {
    const std::string where = "spanning_heroes.families[" + std::to_string(i) + "]";
    const json& f = object(families[i], where);
    SpanFamily family{text(field(f, "key"), where + ".key"), int(number(field(f, "left"), where + ".left")),
                      int(number(field(f, "right"), where + ".right")),
                      number(field(f, "hero_from"), where + ".hero_from"),
                      number(field(f, "hero_to"), where + ".hero_to")};
    // The hero belongs to the page that holds its centre.
    const Side hero_side = (family.hero_from + family.hero_to) / 2 < 0.5 ? Side::left : Side::right;
    // With left = 2, right = 3 and a hero from 0.3 to 0.6, the centre 0.45 is on the left page, so
    // the left template gets hero, l1, l2 and the right one r1, r2, r3. A centre exactly on the
    // fold goes to the right.
    for (Side side : {Side::left, Side::right}) {
      PageTemplate t;
      t.kind = PageTemplate::Kind::spanning;
      t.id = family.key + (side == Side::left ? "_left" : "_right");
      t.label = side == Side::left ? label_left : label_right;
      t.best_for = best_for;
      t.family = family;
      t.side = side;
      if (side == hero_side) t.slots.push_back("hero");
      const int count = side == Side::left ? family.left : family.right;
      // These names must match the ones spanning_spread_rects builds, since page_slot_rects uses
      // its lookup result without testing it.
      for (int k = 1; k <= count; ++k)
        t.slots.push_back((side == Side::left ? "l" : "r") + std::to_string(k));
      out.push_back(std::move(t));
    }
  }
  return out;
}

}  // namespace

TemplateCatalogue TemplateCatalogue::parse(std::string_view text_in) {
  json file = json::parse(text_in, nullptr, false);
  if (file.is_discarded()) fail("catalogue", "not JSON");
  const json& o = object(file, "catalogue");
  TemplateCatalogue c;
  c.default_gap_ = number(field(o, "default_gap"), "default_gap");
  for (const json& s : list(field(o, "hero_slots"), "hero_slots"))
    c.hero_slots_.push_back(text(s, "hero_slots"));
  const json& pages = list(field(o, "page_templates"), "page_templates");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    c.pages_.push_back(read_template(pages[i], "page_templates[" + std::to_string(i) + "]"));
  }
  for (PageTemplate& t : read_spanning(field(o, "spanning_heroes"))) c.pages_.push_back(std::move(t));
  // Cover templates share the id space of the album record's layouts.
  std::set<std::string> ids;
  // Covers go through the same checks as pages, but only their ids are kept, to refuse a page
  // template that reuses one.
  const json& covers = list(field(o, "cover_templates"), "cover_templates");
  for (std::size_t i = 0; i < covers.size(); ++i)
    ids.insert(read_template(covers[i], "cover_templates[" + std::to_string(i) + "]").id);
  for (const PageTemplate& t : c.pages_) {
    if (!ids.insert(t.id).second) fail(t.id, "defined twice");
  }
  return c;
}

// The pointer leads into pages_, so it must not outlive the catalogue's list; an unknown id gives
// null.
const PageTemplate* TemplateCatalogue::page(std::string_view id) const {
  auto it = std::find_if(pages_.begin(), pages_.end(), [&](const PageTemplate& t) { return t.id == id; });
  return it == pages_.end() ? nullptr : &*it;
}

std::string TemplateCatalogue::role_for_slot(std::string_view slot) const {
  return std::find(hero_slots_.begin(), hero_slots_.end(), slot) != hero_slots_.end() ? "hero" : "standard";
}

SlotRects spanning_spread_rects(const SpanFamily& family, const Gap& gap) {
  // gap.x is a fraction of one page and the spread is two pages wide, so the same distance is half
  // as large here: 0.04 becomes 0.02. Heights are the same in both, so gap.y is used as it is.
  const double l = gap.x / 2;
  SlotRects out{{"hero", Rect{family.hero_from, 0, family.hero_to - family.hero_from, 1}}};
  auto grid = [&](const std::string& prefix, int count, double from, double to) {
    // Up to three frames stack in one column; more are filled row by row into two, so five frames
    // make three rows with the last cell empty. With a count of 0 the loop never runs and the
    // sizes go unused.
    const int columns = count > 3 ? 2 : 1;
    const int rows = (count + columns - 1) / columns;
    const double w = (to - from - (columns - 1) * l) / columns;
    const double h = (1 - (rows - 1) * gap.y) / rows;
    for (int i = 0; i < count; ++i) {
      const int row = i / columns;
      out.emplace_back(prefix + std::to_string(i + 1),
                       Rect{from + (i % columns) * (w + l), row * (h + gap.y), w, h});
    }
  };
  // Each grid stops one gap short of the hero. With gap.x = 0.04, a hero from 0.4 and four left
  // frames, the space ends at 0.38, each frame is 0.18 wide and the second column starts at 0.20.
  grid("l", family.left, 0, family.hero_from - l);
  grid("r", family.right, family.hero_to + l, 1);
  return out;
}

SlotRects TemplateCatalogue::page_slot_rects(std::string_view template_id, const Gap& gap) const {
  const PageTemplate* t = page(template_id);
  SlotRects out;
  if (!t) return out;
  if (t->kind != PageTemplate::Kind::spanning) {
    place(t->layout, Rect{}, gap.x, gap.y, out);
    return out;
  }
  const SlotRects spread = spanning_spread_rects(t->family, gap);
  for (const std::string& slot : t->slots) {
    auto it = std::find_if(spread.begin(), spread.end(), [&](const auto& s) { return s.first == slot; });
    const Rect r = it->second;  // every slot of a spanning template is in its family's rectangles
    // Converts spread to page fractions by moving the page's edge to 0 and doubling the width. A
    // hero from 0.3 to 0.6 on the left page becomes x = 0.6, w = 0.6, so it runs past the page
    // edge at 1 and over the fold.
    out.emplace_back(slot, Rect{(r.x - page_origin(t->side)) * 2, r.y, r.w * 2, r.h});
  }
  return out;
}

Rect TemplateCatalogue::page_slot_rect(std::string_view template_id, std::string_view slot,
                                       const Gap& gap) const {
  for (auto& [name, r] : page_slot_rects(template_id, gap)) {
    if (name == slot) return r;
  }
  return Rect{};
}

Rect TemplateCatalogue::slot_to_spread(std::string_view template_id, std::string_view slot, Side side,
                                       const Gap& gap) const {
  const PageTemplate* t = page(template_id);
  // Here the default Rect is read as a fraction of the spread, so it must return before the page
  // halving below.
  if (t && t->kind == PageTemplate::Kind::whole_spread && slot == "main") return Rect{};
  Rect r = page_slot_rect(template_id, slot, gap);
  const double s = gap.spine;
  // With a spine of 0.1 a left page is squeezed into 0 to 0.9 and a right page into 0.1 to 1.
  // Spanning templates are left alone, because squeezing would move the hero, which can cross the
  // fold, away from its place on the spread.
  if (s > 0 && !(t && t->kind == PageTemplate::Kind::spanning)) {
    r.x = (side == Side::left ? 0 : s) + r.x * (1 - s);
    r.w *= 1 - s;
  }
  // For a spanning template this undoes the doubling in page_slot_rects, and gives back the
  // family's rectangle only if 'side' is the template's own side.
  return Rect{page_origin(side) + r.x * 0.5, r.y, r.w * 0.5, r.h};
}

}  // namespace pelgo::service::albums
