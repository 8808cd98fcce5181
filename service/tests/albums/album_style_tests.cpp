// The editor's reports over real HTTP: actions learned into the studio's style profile,
// outcomes, dropping an offered improvement, and the album's music choice, with every
// refusal and another studio kept out.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

class AlbumStyleTest : public ::testing::Test {
 protected:
  Json ok(const Reply& r, int status = 200) {
    EXPECT_EQ(r.status, status) << r.body;
    return r.json();
  }
  std::string album_path(const std::string& suffix = "") {
    return "/bookings/" + booking + "/albums/" + album + suffix;
  }
  // Makes a separate booking with one empty album and returns the album's path, not its id, ready
  // for a suffix such as "/editor-actions".
  std::string new_album(const std::string& token, const std::string& title) {
    const Json made =
        ok(svc.json_request("POST", "/bookings/standalone-collection", {{"title", title}}, token), 201);
    const std::string id = made["bookingId"];
    return "/bookings/" + id + "/albums/" +
           ok(svc.json_request("POST", "/bookings/" + id + "/albums", Json::object(), token), 201)["album_id"]
               .get<std::string>();
  }
  // A layout choice names both pages as "left|right". For learning, each side counts as a use of
  // its template.
  static Json choice(const std::string& left, const std::string& right) {
    return {{"action_type", "choose_layout"},
            {"spread_index", 1},
            {"from_layout", "a|b"},
            {"to_layout", left + "|" + right},
            {"meta", {{"source", "picker"}, {"variant_rank", 1}}}};
  }

  // Declaration order matters here too: the accounts, the booking and the album are created
  // through svc, each from the ones before it. The album is left without a saved draft, which
  // learning and music do not need.
  TestService svc;
  Session studio = svc.account("Ada", "ada@example.com");
  Session other = svc.account("Bo", "bo@example.com");
  Json made = ok(
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Wedding"}}, studio.token), 201);
  std::string booking = made["bookingId"];
  std::string album =
      ok(svc.json_request("POST", "/bookings/" + booking + "/albums", Json::object(), studio.token),
         201)["album_id"];
};

TEST_F(AlbumStyleTest, EditorActionsTeachTheStudiosStyle) {
  const std::string style = "/bookings/" + booking + "/album-style";
  // A studio without history gets a complete but empty profile and not a 404.
  EXPECT_EQ(ok(svc.get(style, studio.token)), Json({{"ready", false},
                                                    {"weights", Json::object()},
                                                    {"template_affinity", Json::object()},
                                                    {"choices", 0}}));
  // 19 choices from this album, then one from another of the studio's albums: ready at 20.
  Json actions = Json::array();
  for (int i = 0; i < 12; ++i) actions.push_back(choice("collage_2_vertical", "single_full_bleed"));
  for (int i = 0; i < 6; ++i) actions.push_back(choice("portrait_diptych", "collage_2_vertical"));
  // Creating a spread with a layout counts as a choice as well, the 19th after 12 and 6.
  actions.push_back(
      {{"action_type", "create_spread"}, {"spread_index", 3}, {"to_layout", "rows_3_3|single_full_bleed"}});
  // Swapping photos says nothing about layouts: it is accepted and stored but does not add to the
  // choices.
  actions.push_back({{"action_type", "swap_photos"}, {"spread_index", 2}});
  EXPECT_EQ(
      svc.json_request("POST", album_path("/editor-actions"), {{"actions", actions}}, studio.token).status,
      204);
  EXPECT_FALSE(ok(svc.get(style, studio.token))["ready"].get<bool>());
  // The second album lies in a booking of its own, while the profile is read through the first
  // booking. The style belongs to the studio, not to a booking.
  const std::string second = new_album(studio.token, "Portraits");
  EXPECT_EQ(
      svc.json_request("POST", second + "/editor-actions",
                       {{"actions", {choice("collage_2_vertical", "collage_2_vertical")}}}, studio.token)
          .status,
      204);
  const Json learned = ok(svc.get(style, studio.token));
  EXPECT_TRUE(learned["ready"].get<bool>());
  // Each affinity is a template's uses divided by those of the favourite. single_full_bleed has 12
  // + 1 = 13 of 20, which is 0.65; portrait_diptych has 6, which is 0.3; rows_3_3 has 1, which is
  // 0.05.
  EXPECT_EQ(learned["choices"], 20);
  // collage_2_vertical: 12 + 6 + 2 = 20 choices, the favourite.
  EXPECT_EQ(learned["template_affinity"], Json({{"collage_2_vertical", 1.0},
                                                {"single_full_bleed", 0.65},
                                                {"portrait_diptych", 0.3},
                                                {"rows_3_3", 0.05}}));
  // No spacing has been set yet, and the key is then missing instead of holding a default.
  EXPECT_FALSE(learned.contains("preferred_spacing"));
  Json spacing = Json::array();
  // The values chosen are 0.02, 0.03 and 0.04, whose middle and average are both 0.03. The old
  // spacing of 0.01 must not be mixed in, as it would pull the average down to 0.02.
  for (double s : {0.02, 0.03, 0.04})
    spacing.push_back({{"action_type", "set_spacing"},
                       {"spread_index", 0},
                       {"meta", {{"from_spacing", 0.01}, {"to_spacing", s}}}});
  EXPECT_EQ(
      svc.json_request("POST", album_path("/editor-actions"), {{"actions", spacing}}, studio.token).status,
      204);
  EXPECT_NEAR(ok(svc.get(style, studio.token))["preferred_spacing"].get<double>(), 0.03, 1e-9);
  // Another studio learns nothing from these, and reads none of them.
  const std::string foreign = new_album(other.token, "Elsewhere");
  // The path is "/bookings/<id>/albums/<album>", and "/bookings/" is 10 characters long, so this
  // cuts out the booking's id.
  const std::string foreign_booking = foreign.substr(10, foreign.find("/albums") - 10);
  EXPECT_EQ(ok(svc.get("/bookings/" + foreign_booking + "/album-style", other.token))["choices"], 0);
  EXPECT_EQ(svc.get(style, other.token).status, 404);

  // Refusals.
  Json too_many = Json::array();
  // One more than the 500 actions that a single request may hold; the batches further down show
  // that 500 are accepted.
  for (int i = 0; i < 501; ++i) too_many.push_back(choice("a", "b"));
  // Each body breaks one thing: no list, an empty list, too many actions, no action type, a type
  // with a space and capitals, an index sent as text, and an action that is not an object.
  for (const Json& bad :
       {Json::object(), Json{{"actions", Json::array()}}, Json{{"actions", too_many}},
        Json{{"actions", {{{"spread_index", 1}}}}},
        Json{{"actions", {{{"action_type", "Drop Table"}, {"spread_index", 1}}}}},
        Json{{"actions", {{{"action_type", "swap_photos"}, {"spread_index", "1"}}}}}, Json{{"actions", {5}}}})
    EXPECT_EQ(svc.json_request("POST", album_path("/editor-actions"), bad, studio.token).status, 400)
        << bad.dump().substr(0, 80);
  EXPECT_EQ(
      svc.json_request("POST", album_path("/editor-actions"), {{"actions", {choice("a", "b")}}}, other.token)
          .status,
      404);
  // Still 20: the refused requests recorded nothing, and the three spacing actions are not layout
  // choices.
  EXPECT_EQ(ok(svc.get(style, studio.token))["choices"], 20);

  // Only the newest 5000 actions of a studio are kept.
  Json batch = Json::array();
  for (int i = 0; i < 500; ++i) batch.push_back(choice("cols_3_3", "cols_3_3"));
  // Eleven batches of 500 make 5500 actions, enough to push out everything sent before. The
  // assertion ends the test at the first failed batch, since the counts below would mean nothing
  // without all of them.
  for (int i = 0; i < 11; ++i)
    ASSERT_EQ(
        svc.json_request("POST", album_path("/editor-actions"), {{"actions", batch}}, studio.token).status,
        204);
  const Json kept = ok(svc.get(style, studio.token));
  EXPECT_EQ(kept["choices"], 5000);
  // None of the earlier templates is left, so the profile is worked out from the kept actions
  // alone and old habits do fade.
  EXPECT_EQ(kept["template_affinity"], Json({{"cols_3_3", 1.0}}));
}

TEST_F(AlbumStyleTest, OutcomeAndDroppingAnImprovement) {
  EXPECT_EQ(svc.json_request("POST", album_path("/outcome"), {{"trigger", "export"}}, studio.token).status,
            204);
  EXPECT_EQ(svc.json_request("POST", album_path("/outcome"), {{"trigger", "print"}}, studio.token).status,
            400);
  EXPECT_EQ(svc.json_request("POST", album_path("/outcome"), Json::object(), studio.token).status, 400);
  // The body is the one accepted above, so only the ownership of the album can be the reason for
  // the refusal.
  EXPECT_EQ(svc.json_request("POST", album_path("/outcome"), {{"trigger", "export"}}, other.token).status,
            404);

  // Nothing to drop yet: still done.
  EXPECT_EQ(svc.request("DELETE", album_path("/improvement"), {}, studio.token).status, 204);
  const Json draft = {
      {"album", {{"title", "A"}, {"quality_status", "improved"}, {"improved_album", {{"title", "B"}}}}},
      {"photos", Json::array()}};
  ok(svc.json_request("PUT", album_path(), draft, studio.token));
  EXPECT_EQ(svc.request("DELETE", album_path("/improvement"), {}, other.token).status, 404);
  // The other studio's request must not only be refused but also leave the offered album in place.
  EXPECT_TRUE(ok(svc.get(album_path(), studio.token))["album"].contains("improved_album"));
  EXPECT_EQ(svc.request("DELETE", album_path("/improvement"), {}, studio.token).status, 204);
  const Json after = ok(svc.get(album_path(), studio.token));
  EXPECT_FALSE(after["album"].contains("improved_album"));
  // Only the offered album is removed from the draft. The quality status next to it keeps its
  // value.
  EXPECT_EQ(after["album"]["quality_status"], "improved");
}

TEST_F(AlbumStyleTest, MusicChoiceIsCheckedAndKept) {
  // An album without music answers with null and 200; a 404 is kept for an album that cannot be
  // reached.
  EXPECT_EQ(ok(svc.get(album_path("/music"), studio.token)), Json({{"music", nullptr}}));
  const Json track = {{"track_id", "lib-42"}, {"title", "First Dance"},
                      {"artist", "Quartet"},  {"start_s", 12.5},
                      {"end_s", 95},          {"volume", 0.8}};
  EXPECT_EQ(ok(svc.json_request("PUT", album_path("/music"), track, studio.token))["music"], track);
  EXPECT_EQ(ok(svc.get(album_path("/music"), studio.token))["music"], track);
  const Json link = ok(svc.json_request("PUT", album_path("/music"),
                                        {{"url", "https://example.com/song.mp3"}, {"title", "Link"}},
                                        studio.token))["music"];
  // A new choice replaces the old one completely: the track's id, artist, end and volume are gone,
  // and the start is 0, filled in by the service, not the earlier 12.5.
  EXPECT_EQ(link, Json({{"url", "https://example.com/song.mp3"}, {"title", "Link"}, {"start_s", 0}}));
  // A choice needs a title and exactly one source, so neither and both are refused. A start equal
  // to the end, 10 and 10, leaves nothing to play and is refused too.
  const Json refused[] = {
      {{"title", "No source"}},
      {{"track_id", "a"}, {"url", "https://x.test/a.mp3"}, {"title", "Both"}},
      {{"track_id", "a"}},
      {{"track_id", "../etc"}, {"title", "T"}},
      {{"url", "javascript:alert(1)"}, {"title", "T"}},
      {{"track_id", "a"}, {"title", std::string(201, 't')}},
      {{"track_id", "a"}, {"title", "T"}, {"start_s", -1}},
      {{"track_id", "a"}, {"title", "T"}, {"start_s", 10}, {"end_s", 10}},
      {{"track_id", "a"}, {"title", "T"}, {"volume", 2}},
  };
  for (const Json& bad : refused)
    EXPECT_EQ(svc.json_request("PUT", album_path("/music"), bad, studio.token).status, 400) << bad.dump();
  // The last accepted choice survives all the refused ones.
  EXPECT_EQ(ok(svc.get(album_path("/music"), studio.token))["music"], link);
  // PUT sends a valid track, so the 404 is about the album's owner and not about the body.
  for (const char* method : {"GET", "PUT", "DELETE"})
    EXPECT_EQ(svc.request(method, album_path("/music"), std::string(method) == "PUT" ? track.dump() : "",
                          other.token)
                  .status,
              404)
        << method;
  EXPECT_EQ(ok(svc.request("DELETE", album_path("/music"), {}, studio.token)), Json({{"music", nullptr}}));
  EXPECT_EQ(ok(svc.get(album_path("/music"), studio.token)), Json({{"music", nullptr}}));
  // Deleting the album deletes what was kept with it.
  ok(svc.json_request("PUT", album_path("/music"), track, studio.token));
  EXPECT_EQ(svc.request("DELETE", album_path(), {}, studio.token).status, 204);
  EXPECT_EQ(svc.get(album_path("/music"), studio.token).status, 404);
}

TEST_F(AlbumStyleTest, PhotobookPicksTurnOnChangeReopenAndOff) {
  const std::string moments = "/bookings/" + booking + "/moments";
  EXPECT_EQ(ok(svc.get(moments, studio.token)), Json({{"moments", nullptr}}));
  // Reopening applies to picks that exist, so before they are turned on it is a conflict and
  // creates nothing.
  EXPECT_EQ(svc.json_request("PUT", moments, {{"reopen", true}}, studio.token).status,
            409);  // nothing to reopen
  // The first PUT with a limit creates the picks and answers 201. The same request later changes
  // the limit and answers 200.
  const Json on = ok(svc.json_request("PUT", moments, {{"photo_limit", 6}}, studio.token), 201)["moments"];
  EXPECT_EQ(on["status"], "open");
  EXPECT_EQ(on["photo_limit"], 6);
  EXPECT_EQ(on["pick_count"], 0);
  EXPECT_EQ(on["photo_ids"], Json::array());
  EXPECT_EQ(on["client_has_email"], false);
  EXPECT_EQ(on["delivered_collection_count"], 0);
  EXPECT_EQ(
      ok(svc.json_request("PUT", moments, {{"photo_limit", 10}}, studio.token))["moments"]["photo_limit"],
      10);
  // Reopening picks that are already open is accepted and changes nothing about their status.
  EXPECT_EQ(ok(svc.json_request("PUT", moments, {{"reopen", true}}, studio.token))["moments"]["status"],
            "open");
  // An empty body asks for neither a limit nor a reopening. The numbers 3 and 31 are outside the
  // allowed range, and "6" is refused for being text although 6 itself was accepted.
  for (const Json& bad :
       {Json::object(), Json{{"photo_limit", 3}}, Json{{"photo_limit", 31}}, Json{{"photo_limit", "6"}}})
    EXPECT_EQ(svc.json_request("PUT", moments, bad, studio.token).status, 400) << bad.dump();
  for (const char* method : {"GET", "PUT", "DELETE"})
    EXPECT_EQ(
        svc.request(method, moments, std::string(method) == "PUT" ? R"({"photo_limit":5})" : "", other.token)
            .status,
        404)
        << method;
  // The limit is still the 10 set above: neither the refused values nor the other studio's PUT and
  // DELETE had an effect.
  EXPECT_EQ(ok(svc.get(moments, studio.token))["moments"]["photo_limit"], 10);
  EXPECT_EQ(ok(svc.request("DELETE", moments, {}, studio.token)), Json({{"moments", nullptr}}));
  // Once turned off, the booking reads just as it did before the picks were first turned on.
  EXPECT_EQ(ok(svc.get(moments, studio.token)), Json({{"moments", nullptr}}));
}

}  // namespace
}  // namespace pelgo::service::testing
