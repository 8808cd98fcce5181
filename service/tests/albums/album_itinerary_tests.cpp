// The itinerary's heuristic on photos with known capture times and face counts, and the
// checks of an edited itinerary.
#include <gtest/gtest.h>

#include "albums/itinerary.hpp"
#include "http/http_error.hpp"

namespace pelgo::service::albums {
namespace {

using Json = nlohmann::json;

// Photos in order: moment, seconds after 18:00, faces.
std::vector<ItineraryPhoto> day(const std::vector<std::tuple<std::string, long long, int>>& shots) {
  std::vector<ItineraryPhoto> out;
  const long long six_pm = 1717264800;  // 2024-06-01 18:00:00 UTC
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const auto& [moment, at, faces] = shots[i];
    // Ids and positions both count from 1, so the third shot {"m2", 3600, 3} becomes photo p3 at
    // position 3, taken at 19:00 UTC with three faces.
    out.push_back({"p" + std::to_string(i + 1), static_cast<int>(i + 1), moment, six_pm + at, faces});
  }
  return out;
}

// Reduces each item to one comparable row and photo ids to their count. A missing role reads as ""
// and a missing confidence as -1, so an expected row can state that an item has no role at all.
Json summary(const Json& itinerary) {
  Json out = Json::array();
  for (const Json& i : itinerary["items"])
    out.push_back({i["kind"], i["title"], i.value("role", ""), i.value("role_confidence", -1.0),
                   i["photo_ids"].size()});
  return out;
}

TEST(Itinerary, MomentsBeatsAndRoles) {
  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, long long, int>> shots;
    Json expected;
  };
  // In the first case the gaps inside m2 are 10, 90, 5, 95, 95 and 5 seconds. The 5 and 10 second
  // gaps stay within a beat and the longer ones start a new one, which gives four entrances of 2,
  // 2, 1 and 2 photos. The numbering counts beats, not titles: the crowd is the second beat, so
  // the next one is Entrance 3 although no Entrance 2 is shown. A program's time comes from its
  // first photo: 8100 seconds after 18:00 is 20:15.
  const Case cases[] = {
      {"opening, four entrances ending with the couple, then dinner",
       {{"m1", 0, 1},
        {"m1", 30, 1},
        {"m2", 3600, 3},
        {"m2", 3610, 4},  // a group: cannot tell who
        {"m2", 3700, 8},
        {"m2", 3705, 9},  // a crowd
        {"m2", 3800, 2},  // a pair, but early
        {"m2", 3900, 2},
        {"m2", 3905, 2},  // a pair, last
        {"m3", 8100, 5}},
       Json::parse(R"([["opening","Opening","",-1,2],
                       ["entrance","Entrance 1","other",0.25,2],
                       ["entrance","Guests","guests",0.55,2],
                       ["entrance","Entrance 3","other",0.25,1],
                       ["entrance","The couple's entrance","couple",0.7,2],
                       ["program","Program · 20:15","",-1,1]])")},
      {"a pair that is not late is not called the couple",
       {{"m1", 0, 0}, {"m2", 3600, 2}, {"m2", 3700, 5}, {"m2", 3800, 0}},
       Json::parse(R"([["opening","Opening","",-1,1],
                       ["entrance","Entrance 1","other",0.25,1],
                       ["entrance","Entrance 2","other",0.25,1],
                       ["entrance","Entrance 3","other",0.1,1]])")},
      {"no moment with two beats of people: no entrances",
       {{"m1", 0, 2}, {"m2", 3600, 2}, {"m2", 3610, 2}, {"m3", 7200, 0}, {"m3", 7300, 0}},
       Json::parse(
           R"([["opening","Opening","",-1,1],["program","Program · 19:00","",-1,2],["program","Program · 20:00","",-1,2]])")},
      {"nothing selected", {}, Json::array()},
  };
  for (const auto& c : cases) {
    const Json built = build_itinerary(day(c.shots));
    EXPECT_EQ(built["source"], "built");
    EXPECT_EQ(summary(built), c.expected) << c.what << ": " << built.dump();
  }
  // Undated photos have no beats: one program per moment after the opening.
  std::vector<ItineraryPhoto> undated = {
      {"a", 1, "g1", std::nullopt, 2}, {"b", 2, "g2", std::nullopt, 2}, {"c", 3, "g2", std::nullopt, 2}};
  // Both g2 photos share one item, and its title carries no time because there is none to show.
  EXPECT_EQ(summary(build_itinerary(undated)),
            Json::parse(R"([["opening","Opening","",-1,1],["program","Program","",-1,2]])"));
}

TEST(Itinerary, EditedItemsAreChecked) {
  const std::vector<std::string> known = {"a", "b"};
  const Json good = {{"kind", "entrance"},
                     {"title", "Bride's parents"},
                     {"role", "parents_of_bride"},
                     {"role_confidence", 1},
                     {"photo_ids", {"a"}}};
  // Accepted items come back unchanged.
  EXPECT_EQ(checked_items(Json::array({good}), known), Json::array({good}));
  const std::pair<const char*, Json> refused[] = {
      {"kind", {{"kind", "dance"}}},
      {"empty title", {{"title", " "}}},
      {"long title", {{"title", std::string(201, 't')}}},
      {"unknown role", {{"role", "uncle"}}},
      {"confidence", {{"role_confidence", 1.5}}},
      {"photo of another album", {{"photo_ids", {"z"}}}},
      {"photo ids", {{"photo_ids", "a"}}},
  };
  for (const auto& [what, change] : refused) {
    Json item = good;
    // The update overwrites just the changed key of a valid item, so a refusal can only come from
    // that one field.
    item.update(change);
    EXPECT_THROW(checked_items(Json::array({item}), known), HttpError) << what;
  }
  // The role is a known one, as the accepted item shows. It is refused here because the item is a
  // program and not an entrance.
  Json program_role = good;
  program_role["kind"] = "program";
  EXPECT_THROW(checked_items(Json::array({program_role}), known), HttpError);
  EXPECT_THROW(checked_items(Json::object(), known), HttpError);
  EXPECT_THROW(checked_items(Json::array({1}), known), HttpError);
  // Both items hold photo "a", but one group comes back: only the entrance contributes its photo
  // ids.
  EXPECT_EQ(entrance_groups({{"items", Json::array({good, program_role})}}),
            (std::vector<std::vector<std::string>>{{"a"}}));
}

}  // namespace
}  // namespace pelgo::service::albums
