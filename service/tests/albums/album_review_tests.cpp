// The pre-print review's rules on album records with known geometry: resolution at 300 DPI
// through the frame's crop, faces mapped onto the fold and the trim, a photo used twice,
// empty frames and spreads, unknown layouts.
#include <gtest/gtest.h>

#include <set>

#include "albums/album_review.hpp"
#include "albums/template_data.hpp"

namespace pelgo::service::albums {
namespace {

using Json = nlohmann::json;

const TemplateCatalogue& catalogue() {
  static const TemplateCatalogue c = TemplateCatalogue::parse(album_templates_json());
  return c;
}

Json full(const std::string& id, Json crop = nullptr) {
  Json slot = {{"slot", "main"}, {"photo_id", id}};
  if (!crop.is_null()) slot["crop"] = crop;
  return {{"layout", "single_full_bleed"}, {"slots", {slot}}};
}

Json album_of(Json spreads) {
  return {{"album_size", {{"width_in", 10}, {"height_in", 10}}},
          {"cover", {{"photo_id", "cover"}}},
          {"spreads", spreads}};
}

std::multiset<std::string> kinds(const Json& review) {
  std::multiset<std::string> out;
  for (const Json& i : review["issues"]) out.insert(i["kind"]);
  return out;
}

TEST(AlbumReview, RulesOnKnownGeometry) {
  // 3000 px on a 10″ page is exactly 300 DPI; a face well inside the left page is safe.
  const ReviewPhoto big{3000, 3000, {{0.3, 0.3, 0.2, 0.2}}, "big.jpg"};
  std::map<std::string, ReviewPhoto> photos = {
      {"cover", big},
      {"a", big},
      {"b", big},
      {"small", {2999, 3000, {}, "small.jpg"}},
      // A face at the right edge of the photo: at the fold on a left page, at the trim on a right one.
      {"edge", {3000, 3000, {{0.9, 0.4, 0.08, 0.1}}, "edge.jpg"}},
      // A face at the photo's top edge, cropped away by a crop that shows the lower half.
      {"hidden", {6000, 6000, {{0.4, 0.05, 0.1, 0.1}}, "hidden.jpg"}}};
  struct Case {
    const char* what;
    Json spreads;
    std::multiset<std::string> expected;
  };
  const Json lower_half = {{"x", 0.25}, {"y", 0.5}, {"w", 0.5}, {"h", 0.5}};
  const Case cases[] = {
      {"clean", {{{"left", full("a")}, {"right", full("b")}}}, {}},
      {"one pixel short", {{{"left", full("a")}, {"right", full("small")}}}, {"low_resolution"}},
      {"a crop zooms past 300 DPI",
       {{{"left", full("a", lower_half)}, {"right", full("b")}}},
       {"low_resolution"}},
      {"face at the fold", {{{"left", full("edge")}, {"right", full("b")}}}, {"face_in_gutter"}},
      {"face at the trim", {{{"left", full("a")}, {"right", full("edge")}}}, {"face_at_trim"}},
      {"face cropped away", {{{"left", full("hidden", lower_half)}, {"right", full("b")}}}, {}},
      {"used twice", {{{"left", full("a")}, {"right", full("a")}}}, {"duplicate_photo"}},
      {"the cover's photo again", {{{"left", full("cover")}, {"right", full("b")}}}, {"duplicate_photo"}},
      {"an empty frame",
       {{{"left", full("a")},
         {"right", {{"layout", "collage_2_vertical"}, {"slots", {{{"slot", "top"}, {"photo_id", "b"}}}}}}}},
       {"empty_frames"}},
      {"an empty spread",
       {{{"left", {{"layout", "single_full_bleed"}, {"slots", Json::array()}}},
         {"right", {{"layout", "single_full_bleed"}}}}},
       {"empty_spread"}},
      {"an unknown layout",
       {{{"left", {{"layout", "nine_up"}, {"slots", {{{"slot", "x"}, {"photo_id", "a"}}}}}},
         {"right", full("b")}}},
       {"unknown_layout"}},
  };
  for (const auto& c : cases) {
    const Json r = review_album(album_of(c.spreads), photos, catalogue());
    EXPECT_EQ(kinds(r), c.expected) << c.what << ": " << r.dump();
    EXPECT_EQ(r["issues"].size(), r["fixes"].size()) << c.what;
    for (const Json& i : r["issues"]) EXPECT_EQ(i["spread_index"], 0) << c.what;
  }
  const Json clean = review_album(album_of(cases[0].spreads), photos, catalogue());
  EXPECT_EQ(clean["overall"].get<std::string>().rfind("Ready to print", 0), 0u);
  const Json twice = review_album(album_of(cases[6].spreads), photos, catalogue());
  EXPECT_EQ(twice["issues"][0]["issue"], "big.jpg appears twice: on Pages 2–3 and Pages 2–3");
  EXPECT_EQ(twice["overall"], "1 thing to fix before printing: 1 repeated photo.");
  const Json small = review_album(album_of(cases[1].spreads), photos, catalogue());
  EXPECT_EQ(small["issues"][0]["issue"],
            "small.jpg on Pages 2–3 prints at 300 DPI, below 300");  // 299.9 rounds up
}

TEST(AlbumReview, APanoramaIsOneFrameAcrossTheFold) {
  const Json pano = {{"layout", "panorama_spread"}, {"slots", {{{"slot", "main"}, {"photo_id", "wide"}}}}};
  // 6000 × 3000 across a 20 × 10″ spread is 300 DPI; a face in the middle of the photo sits on the fold.
  std::map<std::string, ReviewPhoto> photos = {{"wide", {6000, 3000, {{0.45, 0.4, 0.1, 0.2}}, "wide.jpg"}}};
  const Json r = review_album(album_of({{{"left", pano}, {"right", pano}}}), photos, catalogue());
  EXPECT_EQ(kinds(r), std::multiset<std::string>{"face_in_gutter"}) << r.dump();
}

}  // namespace
}  // namespace pelgo::service::albums
