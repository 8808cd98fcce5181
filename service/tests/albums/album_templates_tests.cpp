// The album template catalogue as the service reads it: the shared data file, the Part's
// geometry for the same cases the interface checks, and malformed files refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "albums/templates.hpp"

namespace pelgo::service::albums {
namespace {

// Opens the path compiled in as PELGO_ALBUM_TEMPLATES. If it cannot be opened the result is an
// empty string with no error raised here, so the problem first shows when the text is parsed.
std::string shared_file() {
  std::ifstream in(PELGO_ALBUM_TEMPLATES);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Parsed on first use and kept until the program ends, so the PageTemplate pointers the tests take
// from it stay valid. It is const because the tests share it; a test that needs a changed
// catalogue parses its own text.
const TemplateCatalogue& catalogue() {
  static const TemplateCatalogue c = TemplateCatalogue::parse(shared_file());
  return c;
}

// Slack for the inequality checks below, so a slot that ends at 1.0000000000000002 through
// rounding still counts as on the page.
constexpr double kEps = 1e-9;

// `a` is the actual rectangle and `e` the expected one. The checks do not stop at the first
// difference, so a failure shows each side that is off.
void expect_rect(const Rect& a, const Rect& e, const std::string& what) {
  EXPECT_NEAR(a.x, e.x, 1e-12) << what;
  EXPECT_NEAR(a.y, e.y, 1e-12) << what;
  EXPECT_NEAR(a.w, e.w, 1e-12) << what;
  EXPECT_NEAR(a.h, e.h, 1e-12) << what;
}

bool inside(const Rect& r, double x0, double x1) {
  return r.w > 0 && r.h > 0 && r.x >= x0 - kEps && r.x + r.w <= x1 + kEps && r.y >= -kEps &&
         r.y + r.h <= 1 + kEps;
}

// Two rectangles are apart by at least gx across or gy down.
bool separated(const Rect& a, const Rect& b, double gx, double gy) {
  // Of the two one-sided distances the larger is the real one; it is negative when the rectangles
  // overlap on that axis. With a from 0 to 0.5 and b from 0.52 to 1, dx is max(0.02, -1) = 0.02.
  const double dx = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
  const double dy = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
  return dx >= gx - kEps || dy >= gy - kEps;
}

TEST(AlbumTemplates, HoldsEveryPageTemplateWithItsSlots) {
  EXPECT_EQ(catalogue().pages().size(), 50u);
  EXPECT_DOUBLE_EQ(catalogue().default_gap(), 0.006);
  const PageTemplate* left = catalogue().page("span_3_6_left");
  const PageTemplate* right = catalogue().page("span_3_6_right");
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->slots, (std::vector<std::string>{"hero", "l1", "l2", "l3"}));
  EXPECT_EQ(right->slots, (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5", "r6"}));
  EXPECT_EQ(left->label, "Spanning hero (left page)");
  const PageTemplate* mosaic = catalogue().page("mosaic_6");
  ASSERT_TRUE(mosaic);
  EXPECT_EQ(mosaic->slots,
            (std::vector<std::string>{"anchor", "med_1", "med_2", "small_1", "small_2", "small_3"}));
  EXPECT_EQ(mosaic->best_for, "Anchor moment with supporting shots");
  EXPECT_EQ(catalogue().page("single_matted")->fit, Fit::fit);
  EXPECT_EQ(catalogue().page("single_full_bleed")->fit, Fit::fill);
  EXPECT_EQ(catalogue().page("cover_matted"), nullptr);
  // The role comes from the slot's name, not its size: main_portrait is the widest slot of its
  // template and still "standard".
  EXPECT_EQ(catalogue().role_for_slot("anchor"), "hero");
  EXPECT_EQ(catalogue().role_for_slot("main_portrait"), "standard");
}

TEST(AlbumTemplates, Rows232WithoutGapHasThreeRowsOfAThird) {
  const SlotRects rects = catalogue().page_slot_rects("rows_2_3_2", Gap::uniform(0));
  // Expected values in slot order, c1 to c7, read row by row: two halves, three thirds, two
  // halves.
  const double widths[] = {0.5, 0.5, 1.0 / 3, 1.0 / 3, 1.0 / 3, 0.5, 0.5};
  const double xs[] = {0, 0.5, 0, 1.0 / 3, 2.0 / 3, 0, 0.5};
  const double ys[] = {0, 0, 1.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3};
  ASSERT_EQ(rects.size(), 7u);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].first, "c" + std::to_string(i + 1));
    expect_rect(rects[i].second, Rect{xs[i], ys[i], widths[i], 1.0 / 3}, rects[i].first);
  }
}

TEST(AlbumTemplates, FollowsThePartsFormulas) {
  // The two gaps differ so that a formula using the wrong axis gives a wrong number.
  const double gx = 0.02, gy = 0.03;
  const Gap gap{gx, gy, 0};
  // Here a = 0.6014 is the height of the anchor's band, b = 0.5684 its width, c = 0.2857 the
  // height of one medium slot and third = 0.32 the width of a small one. med_2 starts at c + gy =
  // 0.3157 and ends at 0.6014, level with the anchor.
  const double a = (1 - gy) * 0.62, b = (1 - gx) * 0.58, c = (a - gy) / 2, third = (1 - 2 * gx) / 3;
  expect_rect(catalogue().page_slot_rect("mosaic_6", "anchor", gap), Rect{0, 0, b, a}, "anchor");
  expect_rect(catalogue().page_slot_rect("mosaic_6", "med_2", gap), Rect{b + gx, c + gy, 1 - b - gx, c},
              "med_2");
  expect_rect(catalogue().page_slot_rect("mosaic_6", "small_3", gap),
              Rect{2 * (third + gx), a + gy, third, 1 - a - gy}, "small_3");
  const double p = (1 - gx) * 0.62;
  expect_rect(catalogue().page_slot_rect("detail_pair_with_portrait", "main_portrait", gap),
              Rect{1 - p, 0, p, 1}, "portrait");
  // Columns exchange the axes: three columns, the middle one with three cells.
  const double col = (1 - 2 * gx) / 3, cell = (1 - 2 * gy) / 3;
  // c1 and c2 fill the first column, so c4 is the second cell of the middle one.
  expect_rect(catalogue().page_slot_rect("cols_2_3_2", "c4", gap), Rect{col + gx, cell + gy, col, cell},
              "c4");
  // These are spread units, where a page gap is half as wide: l = 0.01. The hero ends at 0.56,
  // leaving two columns of rw = 0.21 that start at 0.57 and 0.79. r4 is in the second column and
  // row; on its own page 0.79 becomes (0.79 - 0.5) * 2 = 0.58.
  const double l = gx / 2, rw = (1 - (0.56 + l) - l) / 2, rh = (1 - 2 * gy) / 3;
  // 0.38 + 0.74 = 1.12: in page units the hero runs past the right edge, which is the part that
  // lies on the facing page.
  expect_rect(catalogue().page_slot_rect("span_3_6_left", "hero", gap), Rect{0.38, 0, 0.74, 1}, "hero");
  expect_rect(catalogue().page_slot_rect("span_3_6_right", "r4", gap),
              Rect{(0.56 + 2 * l + rw - 0.5) * 2, rh + gy, 2 * rw, rh}, "r4");
}

TEST(AlbumTemplates, PlacesPagesOnTheSpreadAwayFromTheFold) {
  // A 0.2" gap at the fold on a 10" page.
  const Gap gap{0.006, 0.006, 0.2 / 2 / 10};
  // Each page gives up 0.01 of its width at the fold, which is 0.005 of the spread, so the left
  // page ends at 0.495 and the right one starts at 0.505.
  expect_rect(catalogue().slot_to_spread("single_full_bleed", "main", Side::left, gap), Rect{0, 0, 0.495, 1},
              "left");
  expect_rect(catalogue().slot_to_spread("single_full_bleed", "main", Side::right, gap),
              Rect{0.505, 0, 0.495, 1}, "right");
  // A panorama covers the whole spread whichever side is asked for, and the fold takes nothing
  // from it.
  expect_rect(catalogue().slot_to_spread("panorama_spread", "main", Side::right, gap), Rect{0, 0, 1, 1},
              "panorama");
  expect_rect(catalogue().slot_to_spread("span_3_6_left", "hero", Side::left, gap), Rect{0.19, 0, 0.37, 1},
              "spanning hero");
  // Unknown names give an empty rectangle, not an exception.
  expect_rect(catalogue().page_slot_rect("collage_2_vertical", "left", gap), Rect{}, "missing slot");
  expect_rect(catalogue().page_slot_rect("no_such_template", "main", gap), Rect{}, "unknown template");
}

TEST(AlbumTemplates, EveryTemplateStaysOnItsPageAndKeepsTheGaps) {
  for (const Gap& gap : {Gap::uniform(0), Gap::uniform(0.006), Gap{0.03, 0.012, 0}, Gap{0.004, 0.05, 0.02}}) {
    for (const PageTemplate& t : catalogue().pages()) {
      const std::string what = t.id + " gap " + std::to_string(gap.x) + "/" + std::to_string(gap.y);
      // Spanning templates are checked on the spread, because their hero leaves its page and would
      // fail the page check further down.
      if (t.kind == PageTemplate::Kind::spanning) {
        const SlotRects spread = spanning_spread_rects(t.family, gap);
        const Rect hero = spread.front().second;
        EXPECT_TRUE(hero.x < 0.5 && hero.x + hero.w > 0.5) << what;
        for (std::size_t i = 1; i < spread.size(); ++i) {
          // The first letter of a slot name, l or r, tells which page it must stay on.
          const bool on_left = spread[i].first[0] == 'l';
          EXPECT_TRUE(inside(spread[i].second, on_left ? 0 : 0.5, on_left ? 0.5 : 1))
              << what << " " << spread[i].first;
          // A gap of 2 down cannot be met on a spread of height 1, so the slot has to clear the
          // hero sideways.
          EXPECT_TRUE(separated(spread[i].second, hero, gap.x / 2, 2)) << what << " " << spread[i].first;
          for (std::size_t j = i + 1; j < spread.size(); ++j) {
            EXPECT_TRUE(separated(spread[i].second, spread[j].second, gap.x / 2, gap.y)) << what;
          }
        }
        continue;
      }
      const SlotRects rects = catalogue().page_slot_rects(t.id, gap);
      // Must stop here on a mismatch, since the loop indexes t.slots by the position in rects.
      ASSERT_EQ(rects.size(), t.slots.size()) << what;
      for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].first, t.slots[i]) << what;
        EXPECT_TRUE(inside(rects[i].second, 0, 1)) << what << " " << rects[i].first;
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
          EXPECT_TRUE(separated(rects[i].second, rects[j].second, gap.x, gap.y))
              << what << " " << rects[i].first << "/" << rects[j].first;
        }
      }
    }
  }
}

TEST(AlbumTemplates, RefusesMalformedCatalogues) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(nlohmann::json&);
    const char* message;
  };
  // Messages name a template by its position while it has no id, as in page_templates[0].id, and
  // by its id once that is known, as in single_matted.fit.
  const Case cases[] = {
      {"no id", [](nlohmann::json& f) { f["page_templates"][0].erase("id"); }, "page_templates[0].id"},
      {"unknown fit", [](nlohmann::json& f) { f["page_templates"][1]["fit"] = "stretch"; },
       "single_matted.fit"},
      {"repeated slot",
       [](nlohmann::json& f) {
         f["page_templates"][2]["layout"] = {{"cols", {{{"slot", "a"}}, {{"slot", "a"}}}}};
       },
       "repeats a slot"},
      {"weights", [](nlohmann::json& f) { f["page_templates"][2]["layout"]["weights"] = {1}; }, "weights"},
      {"empty split",
       [](nlohmann::json& f) {
         f["page_templates"][2]["layout"] = {{"rows", nlohmann::json::array()}};
       },
       "is empty"},
      {"no kind",
       [](nlohmann::json& f) {
         f["page_templates"][2]["layout"] = {{"box", 1}};
       },
       "'slot', 'rows' or 'cols'"},
      {"twice", [](nlohmann::json& f) { f["page_templates"].push_back(f["page_templates"][0]); },
       "single_full_bleed: defined twice"},
      {"no hero end", [](nlohmann::json& f) { f["spanning_heroes"]["families"][0].erase("hero_to"); },
       "hero_to"},
      {"no gap", [](nlohmann::json& f) { f["default_gap"] = "wide"; }, "default_gap"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so one case's damage cannot cause the next one's refusal.
    nlohmann::json file = nlohmann::json::parse(shared_file());
    c.change(file);
    try {
      TemplateCatalogue::parse(file.dump());
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // Broken JSON must surface as the same exception type as a broken catalogue, not as the JSON
  // library's own parse error.
  EXPECT_THROW(TemplateCatalogue::parse("{ not json"), std::invalid_argument);
}

}  // namespace
}  // namespace pelgo::service::albums
