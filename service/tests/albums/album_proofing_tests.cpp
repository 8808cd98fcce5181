// Client proofing of a published album over real HTTP: the client site's comments and
// approval as the studio reads them, tied to the revision the client saw, every refusal of
// the client's and the studio's rows, the grouping of open comments into tasks, and a
// hostile comment shown as text on the page.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own service and one
// album of two spreads, published at revision 1, with no comments and no approval.
class AlbumProofingTest : public ::testing::Test {
 protected:
  // A wrong status is recorded with the body but does not stop the test: the body is still parsed
  // and returned. Pass the status when success is not 200, such as 201 for something created.
  Json ok(const Reply& r, int status = 200) {
    EXPECT_EQ(r.status, status) << r.body;
    return r.json();
  }
  std::string album_path(const std::string& suffix = "") {
    return "/bookings/" + booking + "/albums/" + album + suffix;
  }
  Json publish() {
    return ok(svc.json_request("POST", album_path("/publish"), Json::object(), studio.token));
  }
  // What the page's script posts.
  Reply client(const std::string& action, const Json& body, const std::string& path = {}) {
    // No token is sent, since the client has no account and the page's path is all that identifies
    // the album. Another path can be given to aim the same body at a different code or album.
    return svc.json_request("POST", (path.empty() ? site : path) + "/" + action, body);
  }
  // Posts as the client and returns the stored comment. The revision must be the published one, so
  // a test that publishes again has to pass the new number. An empty photo leaves photo_id out of
  // the body instead of sending an empty string.
  Json comment(int spread, const std::string& text, const std::string& photo = {}, int revision = 1) {
    Json body = {{"name", "Grace"}, {"revision", revision}, {"spread_index", spread}, {"text", text}};
    if (!photo.empty()) body["photo_id"] = photo;
    return ok(client("comments", body), 201)["comment"];
  }
  Json proofing() { return ok(svc.get(album_path("/proofing"), studio.token)); }
  // Keeps duplicates and the order of the reply, so that callers can count how often a type was
  // sent.
  std::vector<std::string> notification_types() {
    std::vector<std::string> out;
    const Json all = ok(svc.get("/notifications", studio.token));
    for (const Json& n : all["notifications"]) out.push_back(n["type"]);
    return out;
  }

  static Json full(const std::string& id) {
    return {{"layout", "single_full_bleed"}, {"slots", {{{"slot", "main"}, {"photo_id", id}}}}};
  }

  // The order of these members matters: they are initialised from top to bottom, and the sessions,
  // the booking and the album are each made by a request through svc. The album also needs the
  // booking's id and its event, so it comes after both.
  TestService svc;
  Session studio = svc.account("Ada", "ada@example.com");
  Session other = svc.account("Bo", "bo@example.com");
  Json made = ok(
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Wedding"}}, studio.token), 201);
  std::string booking = made["bookingId"];
  std::string album = ok(svc.json_request("POST", "/bookings/" + booking + "/albums",
                                          {{"sourceEventIds", {made["eventId"]}}}, studio.token),
                         201)["album_id"];
  // The two spreads differ on purpose: s-one states its page numbers and s-two does not, so the
  // labels of both kinds can be checked. The spreads have index 0 and 1, with p1 on the cover, p2
  // to p4 on the first and p5 and p6 on the second.
  Json draft = {
      {"album",
       {{"title", "Ada & Bo"},
        {"cover", {{"layout", "cover_full_bleed"}, {"photo_id", "p1"}}},
        {"spreads",
         {{{"key", "s-one"},
           {"page_numbers", {2, 3}},
           {"left", full("p2")},
           {"right",
            {{"layout", "collage_2_vertical"},
             {"slots", {{{"slot", "top"}, {"photo_id", "p3"}}, {{"slot", "bottom"}, {"photo_id", "p4"}}}}}}},
          {{"key", "s-two"}, {"left", full("p5")}, {"right", full("p6")}}}}}},
      {"photos", Json::array()}};
  std::string site;

  void SetUp() override {
    for (int i = 1; i <= 6; ++i)
      draft["photos"].push_back({{"id", "p" + std::to_string(i)},
                                 {"storage_key", "k" + std::to_string(i)},
                                 {"file_name", "IMG_" + std::to_string(i) + ".jpg"}});
    // The draft has to be saved before it is published, because the tests rely on revision 1
    // holding these spreads and photos.
    ok(svc.json_request("PUT", album_path(), draft, studio.token));
    const std::string share = publish()["share_url"];
    // The share link is absolute, while the request helpers take a path. Cutting off the service's
    // own address leaves "/b/<code>/albums/<album>".
    site = share.substr(svc.url().size());
  }
};

TEST_F(AlbumProofingTest, ClientCommentsAndApprovalReachTheStudioForTheRevisionSeen) {
  Json before = proofing();
  EXPECT_EQ(before["published"], true);
  EXPECT_EQ(before["revision"], 1);
  // The whole object is compared, so an unanswered approval holds a status and nothing else: no
  // name and no note.
  EXPECT_EQ(before["approval"], Json({{"status", "pending"}}));
  EXPECT_EQ(before["comments"], Json::array());

  // One comment on a photo, one on the cover and one on a whole spread. The cover is addressed as
  // spread -1.
  const Json on_photo = comment(0, "Could p3 be brighter?", "p3");
  const Json on_cover = comment(-1, "Love the cover");
  const Json on_spread = comment(1, "Swap these two");
  EXPECT_EQ(on_photo["spread_key"], "s-one");
  EXPECT_EQ(on_photo["spread_label"], "Pages 2–3");
  EXPECT_EQ(on_photo["file_name"], "IMG_3.jpg");
  EXPECT_EQ(on_cover["spread_index"], -1);
  EXPECT_EQ(on_cover["spread_key"], "cover");
  EXPECT_EQ(on_spread["spread_label"], "Pages 4–5");  // no page numbers: the second spread's pages

  const Json read = proofing()["comments"];
  ASSERT_EQ(read.size(), 3u);
  // The studio reads the comments in the order they were posted, so index 0 is the photo's comment
  // here and in the checks below.
  EXPECT_EQ(read[0]["id"], on_photo["id"]);
  EXPECT_EQ(read[0]["status"], "open");
  EXPECT_EQ(read[0]["text"], "Could p3 be brighter?");
  EXPECT_EQ(read[0]["photo_id"], "p3");
  EXPECT_EQ(read[0]["author_name"], "Grace");
  EXPECT_EQ(read[0]["revision"], 1);
  EXPECT_TRUE(read[0]["created_at"].is_string());
  // The cover's comment names no photo, and the key is then absent and not null.
  EXPECT_FALSE(read[1].contains("photo_id"));

  // The studio resolves and reopens.
  const std::string id = on_photo["id"];
  EXPECT_EQ(ok(svc.json_request("PATCH", album_path("/comments/" + id), {{"status", "resolved"}},
                                studio.token))["comment"]["status"],
            "resolved");
  EXPECT_EQ(proofing()["comments"][0]["status"], "resolved");
  EXPECT_EQ(ok(svc.json_request("PATCH", album_path("/comments/" + id), {{"status", "open"}},
                                studio.token))["comment"]["status"],
            "open");

  // Asking for changes, then approving, each notifies the studio.
  const Json changes = ok(client(
      "approval",
      {{"name", "Grace"}, {"revision", 1}, {"status", "changes_requested"}, {"note", "See comments"}}));
  EXPECT_EQ(changes["approval"]["status"], "changes_requested");
  EXPECT_EQ(proofing()["approval"]["note"], "See comments");
  ok(client("approval", {{"name", "Grace"}, {"revision", 1}, {"status", "approved"}}));
  // The later answer takes the place of the earlier one: the approval is a single current state,
  // not a list as the comments are.
  EXPECT_EQ(proofing()["approval"]["status"], "approved");
  EXPECT_EQ(proofing()["approval"]["author_name"], "Grace");
  const auto types = notification_types();
  // Three comments were posted, and the resolve and reopen in between added no notification of
  // this type.
  EXPECT_EQ(std::count(types.begin(), types.end(), "album.commented"), 3);
  EXPECT_EQ(std::count(types.begin(), types.end(), "album.changes_requested"), 1);
  EXPECT_EQ(std::count(types.begin(), types.end(), "album.approved"), 1);
  // Returns the first comment notification in the reply, whose meta must lead the studio back to
  // the album and the comment.
  const Json latest_comment = [&] {
    const Json all = ok(svc.get("/notifications", studio.token));
    for (const Json& n : all["notifications"])
      if (n["type"] == "album.commented") return n;
    return Json();
  }();
  EXPECT_EQ(latest_comment["meta"]["albumId"], album);
  EXPECT_EQ(latest_comment["bookingId"], booking);
  EXPECT_TRUE(latest_comment["meta"].contains("commentId"));

  // A new revision waits for approval again; the page of the old one can no longer post.
  draft["album"]["title"] = "Ada and Bo";
  ok(svc.json_request("PUT", album_path(), draft, studio.token));
  // Publishing the changed draft gives it the next revision, and the approval given to revision 1
  // does not carry over to it.
  EXPECT_EQ(publish()["revision"], 2);
  EXPECT_EQ(proofing()["approval"]["status"], "pending");
  const Reply stale =
      client("comments", {{"name", "Grace"}, {"revision", 1}, {"spread_index", 0}, {"text", "Hi"}});
  EXPECT_EQ(stale.status, 409);
  // The code lets the caller tell an outdated page from other conflicts. The comment is refused
  // even though spread 0 still exists in the new revision.
  EXPECT_EQ(stale.json()["code"], "album_changed");
  EXPECT_EQ(client("approval", {{"name", "Grace"}, {"revision", 1}, {"status", "approved"}}).status, 409);
  EXPECT_EQ(comment(0, "New one", "", 2)["revision"], 2);
  EXPECT_EQ(proofing()["comments"].size(), 4u);  // earlier comments stay

  // Unpublished: the studio still reads them; the client can no longer post.
  ok(svc.request("DELETE", album_path("/publish"), {}, studio.token));
  EXPECT_EQ(proofing()["published"], false);
  EXPECT_EQ(proofing()["comments"].size(), 4u);
  // The revision sent is the latest one, so it is not refused as outdated with 409. With the album
  // unpublished the page itself is not found.
  EXPECT_EQ(
      client("comments", {{"name", "Grace"}, {"revision", 2}, {"spread_index", 0}, {"text", "Hi"}}).status,
      404);
}

TEST_F(AlbumProofingTest, RefusedClientFeedback) {
  const Json good = {{"name", "Grace"}, {"revision", 1}, {"spread_index", 0}, {"text", "Nice"}};
  struct Case {
    const char* what;
    Json change;
    int status;
  };
  // Each case changes one field of a valid comment. The album has spreads 0 and 1 plus the cover
  // at -1, so 2 and -2 are the nearest indexes outside. Photo p5 is in the album but on spread 1,
  // while the comment is for spread 0. A revision that does not exist yet is a conflict, just like
  // an outdated one, and not a malformed request.
  const Case cases[] = {
      {"no name", {{"name", "  "}}, 400},
      {"long name", {{"name", std::string(101, 'x')}}, 400},
      {"empty text", {{"text", "\n"}}, 400},
      {"long text", {{"text", std::string(2001, 'x')}}, 400},
      {"text not a string", {{"text", 5}}, 400},
      {"spread past the end", {{"spread_index", 2}}, 400},
      {"spread below the cover", {{"spread_index", -2}}, 400},
      {"no spread", {{"spread_index", nullptr}}, 400},
      {"photo of another spread", {{"photo_id", "p5"}}, 400},
      {"no revision", {{"revision", nullptr}}, 400},
      {"newer revision", {{"revision", 2}}, 409},
  };
  for (const auto& c : cases) {
    Json body = good;
    for (const auto& [k, v] : c.change.items()) {
      // A null in the table means that the key is left out of the body, which tests a missing
      // field and not one sent as null.
      if (v.is_null())
        body.erase(k);
      else
        body[k] = v;
    }
    EXPECT_EQ(client("comments", body).status, c.status) << c.what;
  }
  const Json approve = {{"name", "Grace"}, {"revision", 1}, {"status", "approved"}};
  EXPECT_EQ(client("approval", {{"name", "Grace"}, {"revision", 1}, {"status", "maybe"}}).status, 400);
  EXPECT_EQ(client("approval", {{"revision", 1}, {"status", "approved"}}).status, 400);
  // The status and name are valid here, so the note of 2001 characters is what gets this refused.
  EXPECT_EQ(client("approval", {{"name", "Grace"},
                                {"revision", 1},
                                {"status", "changes_requested"},
                                {"note", std::string(2001, 'n')}})
                .status,
            400);
  // A form post from another site is not JSON.
  EXPECT_EQ(svc.request("POST", site + "/comments", "name=Grace&revision=1&spread_index=0&text=x", {},
                        "application/x-www-form-urlencoded")
                .status,
            415);
  EXPECT_EQ(svc.request("POST", site + "/approval", "name=Grace&revision=1&status=approved", {}, "text/plain")
                .status,
            415);
  // Unknown or malformed codes, another booking's code, an unknown album.
  const std::string code_part = site.substr(3, site.find("/albums/") - 3);
  // The body is valid in all of these, so the 404 comes from the path alone.
  EXPECT_EQ(client("comments", good, "/b/zzzzzzzzzzzz/albums/" + album).status, 404);
  EXPECT_EQ(client("comments", good, "/b/<x>/albums/" + album).status, 404);
  EXPECT_EQ(client("approval", approve, "/b/" + code_part + "/albums/000000000000000000000000").status, 404);
  const Json foreign =
      ok(svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Other"}}, other.token), 201);
  const std::string foreign_album =
      ok(svc.json_request("POST", "/bookings/" + foreign["bookingId"].get<std::string>() + "/albums",
                          Json::object(), other.token),
         201)["album_id"];
  // The code and the album both exist but belong to different bookings. A code opens only albums
  // of its own booking, for posting and for reading alike.
  EXPECT_EQ(client("comments", good, "/b/" + code_part + "/albums/" + foreign_album).status, 404);
  EXPECT_EQ(svc.get("/b/" + code_part + "/albums/" + foreign_album).status, 404);
  // After all the refusals above nothing has been stored: no comment was kept and the approval is
  // untouched.
  EXPECT_EQ(proofing()["comments"], Json::array());
  EXPECT_EQ(proofing()["approval"]["status"], "pending");

  // The studio's rows: bad status, unknown comment, another studio.
  const std::string id = comment(0, "Keep")["id"];
  EXPECT_EQ(
      svc.json_request("PATCH", album_path("/comments/" + id), {{"status", "done"}}, studio.token).status,
      400);
  EXPECT_EQ(
      svc.json_request("PATCH", album_path("/comments/nope"), {{"status", "resolved"}}, studio.token).status,
      404);
  // A signed-in studio that does not own the album gets the same 404 as for an album that does not
  // exist. Without a token the answer is 401.
  EXPECT_EQ(svc.get(album_path("/proofing"), other.token).status, 404);
  EXPECT_EQ(
      svc.json_request("PATCH", album_path("/comments/" + id), {{"status", "resolved"}}, other.token).status,
      404);
  EXPECT_EQ(svc.json_request("POST", album_path("/proofing/summary"), Json::object(), other.token).status,
            404);
  EXPECT_EQ(svc.get(album_path("/proofing")).status, 401);
  // Neither the unknown status nor the other studio's request changed the comment.
  EXPECT_EQ(proofing()["comments"][0]["status"], "open");
}

TEST_F(AlbumProofingTest, OpenCommentsAreGroupedIntoOneTaskPerSpread) {
  // With nothing open the request still succeeds, with a fixed sentence and an empty task list.
  EXPECT_EQ(ok(svc.json_request("POST", album_path("/proofing/summary"), Json::object(), studio.token)),
            Json({{"summary", "No open comments."}, {"tasks", Json::array()}, {"source", "grouped"}}));
  // The comments arrive in the order spread 1, spread 0, cover, spread 0, spread 1. The tasks must
  // come out in the album's order instead, so a summary that merely followed arrival would fail.
  const std::string a = comment(1, "Darker please")["id"];
  const std::string b = comment(0, "Brighter", "p3")["id"];
  const std::string c = comment(-1, "Different cover?")["id"];
  const std::string d = comment(0, "And crop tighter")["id"];
  const std::string done = comment(1, "Typo")["id"];
  ok(svc.json_request("PATCH", album_path("/comments/" + done), {{"status", "resolved"}}, studio.token));

  const Json s = ok(svc.json_request("POST", album_path("/proofing/summary"), Json::object(), studio.token));
  EXPECT_EQ(s["source"], "grouped");
  // Four comments are open in three places: the cover has one, spread 0 has two and spread 1 has
  // one.
  ASSERT_EQ(s["tasks"].size(), 3u);
  EXPECT_EQ(s["tasks"][0],
            Json({{"task", "Cover: “Different cover?”"}, {"comment_ids", {c}}, {"spread_label", "Cover"}}));
  EXPECT_EQ(s["tasks"][1]["spread_label"], "Pages 2–3");
  EXPECT_EQ(s["tasks"][1]["comment_ids"], Json({b, d}));
  // Within a task the comments keep the order they were posted in. The file name stands only
  // before the comment that was tied to a photo.
  EXPECT_EQ(s["tasks"][1]["task"], "Pages 2–3: (IMG_3.jpg) “Brighter”; “And crop tighter”");
  // The resolved comment on the same spread is left out. If it counted, this task would list two
  // ids and the sentence below would speak of five comments.
  EXPECT_EQ(s["tasks"][2]["comment_ids"], Json({a}));
  EXPECT_EQ(s["summary"], "4 open comments on the cover and 2 spreads — 3 tasks below, one for each place.");
}

TEST_F(AlbumProofingTest, TheSharePageShowsHostileFeedbackAsText) {
  comment(0, "<script>alert(1)</script> & \"quotes\"");
  // Posts directly because comment() has a fixed author name, and here the name itself carries the
  // markup.
  ok(client(
         "comments",
         {{"name", "<img src=x onerror=alert(2)>"}, {"revision", 1}, {"spread_index", -1}, {"text", "ok"}}),
     201);
  const Reply page = svc.get(site);
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find("<script>alert"), std::string::npos);
  EXPECT_EQ(page.body.find("<img src=x"), std::string::npos);
  // Finding no raw tag would also be true of a page that left the comment out. The escaped text
  // proves that the page shows it.
  EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;quotes&quot;"),
            std::string::npos);
  EXPECT_NE(page.body.find("&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
  // The revision is written into the page, and it is the number a client's post has to carry to be
  // accepted.
  EXPECT_NE(page.body.find("data-revision=\"1\""), std::string::npos);
  // Script and style run only under the page's nonce.
  const std::string csp = page.header("Content-Security-Policy");
  EXPECT_NE(csp.find("script-src 'nonce-"), std::string::npos) << csp;
  EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos);
}

}  // namespace
}  // namespace pelgo::service::testing
