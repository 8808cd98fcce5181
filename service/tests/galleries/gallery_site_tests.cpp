// The client gallery site over real HTTP: pages with the studio's design and every value
// escaped, the unpublished state, codes and ids of other bookings, picking with limit and
// lock, PIN-guarded downloads with limited attempts, and the studio's live notifications.
#include <gtest/gtest.h>

#include <regex>

#include "galleries/site/gallery_design.hpp"
#include "support/sse_reader.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Runs a real service instance and talks to it over HTTP, playing the studio (requests with a
// token) and the client (requests without one). A fixture helper creates a booking, seeds its
// files through the /__test routes and usually publishes it; the ids it returns here are what
// client links and actions are built from. State such as picks, the lock and used PIN attempts
// stays in the service between requests, so the steps inside a test depend on their order. The
// design rules are also tested by direct calls, with no service involved.
struct Gallery {
  std::string booking_id, code, id;
  // Kept in the order the test route returned them. The picking test relies on this, since it
  // expects files[2] to be IMG_0003.jpg.
  std::vector<std::string> files;  // proofs
};

class GallerySiteTest : public ::testing::Test {
 protected:
  // EXPECT records a wrong status and carries on. ASSERT could not be used here, because it
  // returns void and this function returns a value.
  Json ok(const Reply& r, int status = 200) {
    EXPECT_EQ(r.status, status) << r.body;
    return r.json();
  }
  // Takes three studio-side steps: create the booking, read its code with a second request, then
  // seed the files. With publish set to false the gallery stays closed to clients, which also lets
  // a test add its own files before publishing.
  Gallery make_gallery(const std::string& token, const std::string& title, int photos = 4,
                       bool publish = true) {
    Json made =
        ok(svc.json_request("POST", "/bookings/standalone-collection", {{"title", title}}, token), 201);
    // Aggregate initialisation follows the field order, so eventId lands in id and code stays
    // empty until the next request fills it.
    Gallery g{made["bookingId"], "", made["eventId"], {}};
    g.code = ok(svc.get("/bookings/" + g.booking_id, token))["booking"]["booking_code"];
    // Zero photos is accepted and still answers 201, so a caller can start from an empty gallery.
    const Json files =
        ok(svc.json_request("POST", "/__test/gallery-files", {{"galleryId", g.id}, {"photos", photos}}), 201);
    for (const auto& f : files["files"]) g.files.push_back(f["id"]);
    if (publish)
      ok(svc.json_request("POST", "/bookings/" + g.booking_id + "/publish", Json::object(), token));
    return g;
  }
  // The booking lookup must report exactly this string as the gallery's url, so a change of route
  // shows up there as well.
  std::string path(const Gallery& g) { return "/b/" + g.code + "/events/" + g.id; }
  // Takes the body by value so that a default e-mail can be added without touching the caller's
  // object. A case that brings its own e-mail, such as a malformed one, keeps it.
  Reply act(const Gallery& g, const std::string& action, Json body) {
    if (!body.contains("email")) body["email"] = "Client@Example.com ";
    return svc.json_request("POST", path(g) + "/" + action, body);
  }
  // Sends no token, as a visitor would. The Accept header decides whether the same address answers
  // with the page or with JSON.
  Reply page(const std::string& p, const std::string& accept = "text/html") {
    return svc.request("GET", p, {}, {}, {}, {{"Accept", accept}});
  }

  // Must be declared before studio, whose initialiser calls svc.account; members are built in
  // declaration order. GoogleTest makes a new fixture object for each test, so the tests share
  // neither of them.
  TestService svc;
  // The markup and the ampersand in the name give the escaping test something to find on the page.
  Session studio = svc.account("<b>Ada</b> & Co", "ada@example.com");
};

TEST_F(GallerySiteTest, PageAppliesTheDesignAndEscapesEveryValue) {
  const std::string hostile = "<img src=x onerror=alert(1)>";
  Gallery g = make_gallery(studio.token, hostile);
  ok(svc.json_request("PATCH", "/selections/" + g.id + "/design",
                      {{"color_theme", "sunset-radiance"},
                       {"font", "elegant"},
                       {"cover_template", "split"},
                       {"spacing", "spacious"},
                       {"roundness", "extra"},
                       {"thumbnail_size", "large"}},
                      studio.token));
  // The booking page and the gallery page both have to show the design and the escaped values.
  for (const std::string& p : {"/b/" + g.code, path(g)}) {
    Reply r = page(p);
    ASSERT_EQ(r.status, 200) << p;
    // The two absence checks would also pass if the title and name were missing altogether, so the
    // two after them require the escaped forms to be present.
    EXPECT_EQ(r.body.find("<img src=x"), std::string::npos);
    EXPECT_EQ(r.body.find("<b>Ada"), std::string::npos);
    EXPECT_NE(r.body.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_NE(r.body.find("&lt;b&gt;Ada&lt;/b&gt; &amp; Co"), std::string::npos);
    // The class t32 comes from the title length: the raw title has 28 characters, which falls in
    // the 25 to 32 band. Its escaped form has 34 and would get 24, so the length has to be
    // measured before escaping.
    for (const char* css :
         {"--bg:#F5C97B", "--text:#7A3B12", "--accent:#D94F2B", "Didot", "--gap:24px", "--radius:16px",
          "--cols:4;--cols-l:3;--cols-m:2", "cover cover-split", "class=\"t32\""})
      EXPECT_NE(r.body.find(css), std::string::npos) << css;
    // Photos through the image host; only scripts and styles carrying the page's nonce run.
    EXPECT_NE(r.body.find("/cdn-cgi/image/width=800,quality=85,format=auto/studios/"), std::string::npos);
    // Kept in a named variable because the match results hold iterators into this string and are
    // read again further down.
    const std::string csp = r.header("Content-Security-Policy");
    std::smatch nonce;
    // Captures the 32 hex digits from the header so the body can be checked against that same
    // value. It is an ASSERT because nonce[1] means nothing without a match.
    ASSERT_TRUE(std::regex_search(csp, nonce, std::regex("script-src 'nonce-([0-9a-f]{32})'")));
    EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos);
    EXPECT_EQ(r.body.find("<script>"), std::string::npos);
    EXPECT_NE(r.body.find("<script nonce=\"" + nonce[1].str() + "\">"), std::string::npos);
  }
}

TEST_F(GallerySiteTest, TilesUseRenditionsVideoThumbnailsAndThePlayableMp4) {
  // Starts empty and unpublished so that the four files below, each taking a different route to
  // its tile address, are the gallery's whole content.
  Gallery g = make_gallery(studio.token, "Mixed", 0, false);
  ok(svc.json_request(
         "POST", "/__test/gallery-files",
         {{"galleryId", g.id},
          {"files",
           {{{"file_name", "A 1.jpg"}, {"renditions_version", 1}},
            {{"file_name", "clip.mp4"},
             {"media_type", "video"},
             {"stream_uid", "0123456789abcdef01234567"},
             {"cover_start_seconds", 2.5}},
            {{"file_name", "reel.mp4"}, {"media_type", "video"}, {"stream_uid", "abcdefabcdefabcdefabcdef"}},
            {{"file_name", "still.avif"}}}}}),
     201);
  ok(svc.json_request("POST", "/bookings/" + g.booking_id + "/publish", Json::object(), studio.token));
  const std::string body = page(path(g)).body;
  // In order: a photo with a rendition uses its thumb file, with the space encoded as %20; a
  // video's poster uses its cover time, 2.5s; its source is the mp4 download; a video with no
  // cover time falls back to 1s; the avif is served under its own name. The closing quotes in the
  // strings prove that nothing follows the file name.
  const std::vector<std::string> addresses{
      "galleries/" + g.id + "/A%201.jpg.r-thumb.jpg\"",
      "poster=\"/0123456789abcdef01234567/thumbnails/thumbnail.jpg?time=2.5s\"",
      "src=\"/video/0123456789abcdef01234567/downloads/default.mp4\"",
      "poster=\"/abcdefabcdefabcdefabcdef/thumbnails/thumbnail.jpg?time=1s\"",
      "galleries/" + g.id + "/still.avif\" alt="};
  for (const std::string& expected : addresses) EXPECT_NE(body.find(expected), std::string::npos) << expected;
  EXPECT_EQ(body.find("width=800"), std::string::npos) << "no tile needs resizing here";
}

TEST_F(GallerySiteTest, TestControlRefusesBadFixturesAndActions) {
  Gallery g = make_gallery(studio.token, "Fixtures", 1);
  // A well-formed but unknown gallery id or code gives 404, while missing or malformed input gives
  // 400. Among the latter are 501 photos, a files value that is not a list, an entry without
  // file_name, and a storage key that climbs out with "../".
  struct Case {
    std::string path;
    Json body;
    int status;
  } cases[] = {
      {"/__test/gallery-files", {{"galleryId", "0123456789abcdef01234567"}, {"photos", 1}}, 404},
      {"/__test/gallery-files", {{"photos", 1}}, 400},
      {"/__test/gallery-files", {{"galleryId", g.id}, {"kind", "raw"}}, 400},
      {"/__test/gallery-files", {{"galleryId", g.id}, {"photos", 501}}, 400},
      {"/__test/gallery-files", {{"galleryId", g.id}, {"files", "x"}}, 400},
      {"/__test/gallery-files", {{"galleryId", g.id}, {"files", {{{"storage_key", "a.jpg"}}}}}, 400},
      {"/__test/gallery-files",
       {{"galleryId", g.id}, {"files", {{{"file_name", "x.jpg"}, {"storage_key", "../x"}}}}},
       400},
      {"/__test/gallery-files", {{"galleryId", g.id}, {"status", "archived"}}, 400},
      {"/__test/gallery-actions", {{"galleryId", g.id}, {"action", "pick"}, {"email", "a@b.co"}}, 400},
      {"/__test/gallery-actions", {{"code", g.code}, {"galleryId", g.id}, {"email", "a@b.co"}}, 400},
      {"/__test/gallery-actions",
       {{"code", "nope"}, {"galleryId", g.id}, {"action", "pick"}, {"email", "a@b.co"}},
       404},
  };
  for (const auto& c : cases)
    EXPECT_EQ(svc.json_request("POST", c.path, c.body).status, c.status) << c.body.dump();
}

// Uses TEST rather than TEST_F, so no service is started for these pure functions.
TEST(GalleryDesign, ThemesFallBackAndCustomColoursAreChecked) {
  GalleryDesignRecord d;
  d.color_theme = "no-such-theme";
  EXPECT_EQ(resolve_design(d).background, "#FFFFFF");
  d.color_theme = "custom";
  d.custom_background = "#102030";
  d.custom_text = "red;}</style><script>alert(1)</script>";
  d.custom_accent = "#abc";
  // Each custom colour is judged on its own: the text value that tries to close the style block
  // falls back to #1A1A1A, while the valid background and the three-digit accent are kept.
  SiteDesign s = resolve_design(d);
  EXPECT_EQ(s.background, "#102030");
  EXPECT_EQ(s.text, "#1A1A1A");
  EXPECT_EQ(s.accent, "#abc");
  d.font = "x;}body{display:none";
  // Compared with the result for a default record rather than a literal, so the default font can
  // change without breaking this line.
  EXPECT_EQ(resolve_design(d).font_stack, resolve_design({}).font_stack);

  // The rows sit at the edges of the bands: 12 characters give 60, 18 give 50, 19 and 24 give 40,
  // 25 and 32 give 32, and 33 gives 24. "Thirteen chars" is really 14 long. The last title has 15
  // characters; counting its ampersand as &amp; would make 19 and wrongly give 40.
  struct Case {
    std::string title;
    int px;
  } cases[] = {{"", 60},
               {"Twelve chars", 60},
               {"Thirteen chars", 50},
               {std::string(18, 'x'), 50},
               {std::string(19, 'x'), 40},
               {std::string(24, 'x'), 40},
               {std::string(25, 'x'), 32},
               {std::string(32, 'x'), 32},
               {std::string(33, 'x'), 24},
               {"Ämélie & Jürgen", 50}};
  for (const auto& c : cases) EXPECT_EQ(cover_title_px(c.title), c.px) << c.title;
}

TEST_F(GallerySiteTest, UnpublishedBadCodesAndOtherBookingsIdsFindNothing) {
  Gallery a = make_gallery(studio.token, "Ours");
  // Belongs to the same studio as the first gallery but to a different booking, so it can test
  // both the unpublished answer and the wrong-booking answer.
  Gallery hidden = make_gallery(studio.token, "Not yet", 2, false);
  Session other = svc.account("Other", "other@example.com");
  Gallery b = make_gallery(other.token, "Theirs");

  // The hidden gallery answers 403 through its own code but 404 through the other booking's code,
  // so a link reveals nothing about galleries outside its booking. The expected text holds &#39;
  // because the apostrophe is escaped in the page.
  struct Case {
    std::string path;
    int status;
    std::string text;
  } pages[] = {
      {"/b/" + hidden.code, 403, "isn&#39;t available"},
      {path(hidden), 403, "isn&#39;t available"},
      {"/b/abc", 404, "Gallery not found"},
      {"/b/ZZZZZZZZZZZZ", 404, "Gallery not found"},
      {"/b/" + a.code + "%3Cx%3E", 404, "Gallery not found"},
      {"/b/" + a.code + "/events/" + b.id, 404, "Gallery not found"},
      {"/b/" + a.code + "/events/" + hidden.id, 404, "Gallery not found"},
      {"/b/" + a.code + "/events/nope", 404, "Gallery not found"},
  };
  for (const auto& c : pages) {
    Reply html = page(c.path);
    EXPECT_EQ(html.status, c.status) << c.path;
    EXPECT_NE(html.body.find(c.text), std::string::npos) << c.path;
    EXPECT_NE(html.header("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
    // JSON callers get the same status as the page, plus a code that tells the two refusals apart.
    Reply json = page(c.path, "application/json");
    EXPECT_EQ(json.status, c.status) << c.path;
    EXPECT_EQ(json.json()["code"], c.status == 403 ? "unpublished" : "not_found") << c.path;
  }

  // Actions: another booking's photo through this link, this link on another's gallery, unpublished.
  EXPECT_EQ(act(a, "pick", {{"fileId", b.files[0]}}).status, 404);
  EXPECT_EQ(act(a, "like", {{"fileId", b.files[0]}}).status, 404);
  EXPECT_EQ(act(a, "comment", {{"fileId", b.files[0]}, {"text", "hi"}}).status, 404);
  EXPECT_EQ(svc.json_request("POST", "/b/" + a.code + "/events/" + b.id + "/pick",
                             {{"email", "c@example.com"}, {"fileId", b.files[0]}})
                .status,
            404);
  EXPECT_EQ(act(hidden, "pick", {{"fileId", hidden.files[0]}}).status, 403);
  // A refusal status alone would not show that nothing was written, so the other studio's own view
  // must still count zero picks.
  EXPECT_EQ(ok(svc.get("/selections/" + b.id, other.token))["selected_count"], 0);

  // Unpublishing closes a link that worked.
  EXPECT_EQ(page(path(a)).status, 200);
  // The same link answered 200 just above, so the 403s that follow can only come from this change.
  // Both viewing and acting must stop.
  ok(svc.json_request("POST", "/bookings/" + a.booking_id + "/unpublish", Json::object(), studio.token));
  EXPECT_EQ(page(path(a)).status, 403);
  EXPECT_EQ(act(a, "pick", {{"fileId", a.files[0]}}).status, 403);
}

TEST_F(GallerySiteTest, PickingHonoursLimitAndLockAndSubmittingNotifiesTheStudioLive) {
  Gallery g = make_gallery(studio.token, "Wedding", 4);
  ok(svc.json_request("PATCH", "/selections/" + g.id + "/settings", {{"selection_limit", 2}}, studio.token));
  SseReader stream(svc.server().port(), studio.token);
  ASSERT_TRUE(stream.wait_for(": connected"));  // subscribed before the client acts

  EXPECT_EQ(ok(act(g, "pick", {{"fileId", g.files[0]}}))["picked_count"], 1);
  EXPECT_EQ(ok(act(g, "pick", {{"fileId", g.files[1]}}))["picked_count"], 2);
  // Two picks are already held and the limit is 2, so the third is refused and the count stays at
  // 2.
  Reply over = act(g, "pick", {{"fileId", g.files[2]}});
  EXPECT_EQ(over.status, 409);
  EXPECT_EQ(over.json()["code"], "selection_limit");
  // Removing a pick frees a place: the count drops to 1, which is why the next pick of files[3] is
  // accepted.
  EXPECT_EQ(ok(act(g, "pick", {{"fileId", g.files[1]}, {"picked", false}}))["picked_count"], 1);
  // Test control runs the same action as the browser.
  ok(svc.json_request("POST", "/__test/gallery-actions",
                      {{"code", g.code},
                       {"galleryId", g.id},
                       {"action", "pick"},
                       {"email", "client@example.com"},
                       {"fileId", g.files[3]}}));
  EXPECT_EQ(ok(act(g, "state", Json::object()))["picked"], Json({g.files[0], g.files[3]}));
  ok(act(g, "comment", {{"fileId", g.files[0]}, {"text", "Brighter, please <3"}}), 201);
  // Likes a file that was not picked while the limit is already used up. The like must succeed and
  // must not be counted in the submission, which stays at 2.
  ok(act(g, "like", {{"fileId", g.files[2]}}));

  EXPECT_EQ(ok(act(g, "submit", Json::object()))["submitted"], 2);
  ASSERT_TRUE(stream.wait_for("selection.submitted"));
  EXPECT_TRUE(stream.wait_for("gallery.liked"));
  EXPECT_NE(stream.text().find("client@example.com submitted 2 picks"), std::string::npos);

  // The studio's view must agree with what the client did. The e-mail groupings are searched as
  // dumped text, so these checks do not depend on their exact structure.
  Json detail = ok(svc.get("/selections/" + g.id, studio.token));
  EXPECT_EQ(detail["selected_count"], 2);
  EXPECT_EQ(detail["selection_status"], "ready");
  EXPECT_NE(detail["selection_by_email"].dump().find("client@example.com"), std::string::npos);
  EXPECT_NE(detail["liked_by_email"].dump().find("IMG_0003.jpg"), std::string::npos);

  ok(svc.json_request("PATCH", "/selections/" + g.id + "/settings", {{"locked", true}}, studio.token));
  // The lock must stop changes and submitting alike, with a code distinct from the one for the
  // limit.
  for (const char* action : {"pick", "submit"}) {
    Reply locked = act(g, action, {{"fileId", g.files[2]}});
    EXPECT_EQ(locked.status, 409) << action;
    EXPECT_EQ(locked.json()["code"], "selection_locked") << action;
  }

  // The gallery is still locked here, yet the faulty picks expect 400 or 404 and not 409, so input
  // and file checks have to come before the lock check. A comment of blanks counts as empty, and
  // one of 2001 characters is too long.
  struct Case {
    std::string action;
    Json body;
    int status;
  } bad[] = {
      {"pick", {{"email", "not an address"}, {"fileId", g.files[0]}}, 400},
      {"pick", {{"fileId", 7}}, 400},
      {"pick", Json::object(), 400},
      {"pick", {{"fileId", "0123456789abcdef01234567"}}, 404},
      {"comment", {{"fileId", g.files[0]}, {"text", "  "}}, 400},
      {"comment", {{"fileId", g.files[0]}, {"text", std::string(2001, 'a')}}, 400},
      {"dance", Json::object(), 404},
  };
  for (const auto& c : bad)
    EXPECT_EQ(act(g, c.action, c.body).status, c.status) << c.action << " " << c.body.dump();
  // Sent without the JSON helper because the point is the content type: a form post is refused
  // with 415 before its fields matter.
  EXPECT_EQ(
      svc.request("POST", path(g) + "/pick", "email=a@b.co", {}, "application/x-www-form-urlencoded").status,
      415);
}

TEST_F(GallerySiteTest, DownloadsNeedThePinAndWrongPinsAreLimited) {
  Gallery g = make_gallery(studio.token, "Finals", 1);
  // The gallery now holds three separate sets: one proof, two delivered finals and, after the next
  // request, one extra file. The download checks depend on these sets staying apart.
  Json finals =
      ok(svc.json_request("POST", "/__test/gallery-files",
                          {{"galleryId", g.id}, {"kind", "edited"}, {"photos", 2}, {"status", "delivered"}}),
         201)["files"];
  Json extra = ok(svc.json_request("POST", "/__test/gallery-files",
                                   {{"galleryId", g.id}, {"kind", "extra"}, {"photos", 1}}),
                  201)["files"];
  Json settings = ok(svc.json_request("PATCH", "/bookings/" + g.booking_id + "/gallery-settings",
                                      {{"requireDownloadPin", true}}, studio.token));
  const std::string pin = settings["downloadPin"];
  // Picks a value sure to differ from the real PIN, even if that happens to be 0000.
  const std::string wrong = pin == "0000" ? "1111" : "0000";

  // Delivered: the finals show with download buttons; ?mode=extra shows the extra files.
  Reply shown = page(path(g));
  EXPECT_NE(shown.body.find("FINAL_0002.jpg"), std::string::npos);
  EXPECT_NE(shown.body.find("Download all (2)"), std::string::npos);
  EXPECT_NE(shown.body.find("data-require-pin=\"true\""), std::string::npos);
  // The page says that a PIN is needed but must not contain it. Searching with a closing quote
  // looks for it at the end of a quoted value, so the same digits in the middle of an id do not
  // fail the test.
  EXPECT_EQ(shown.body.find(pin + "\""), std::string::npos);
  EXPECT_NE(page(path(g) + "?mode=extra").body.find(extra[0]["file_name"].get<std::string>()),
            std::string::npos);

  // A missing PIN is not a wrong one and uses up no attempt: the first wrong PIN below still
  // leaves 4.
  EXPECT_EQ(act(g, "download", Json::object()).json()["code"], "pin_required");
  // Five wrong tries are allowed, and attempts_left runs 4, 3, 2, 1, 0. The fifth still answers
  // 403; the block starts with the request after it.
  for (int left = 4; left >= 0; --left) {
    Reply r = act(g, "download", {{"pin", wrong}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.json()["code"], "pin_incorrect");
    EXPECT_EQ(r.json()["attempts_left"], left);
  }
  Reply blocked = act(g, "download", {{"pin", pin}});  // even the right PIN waits out the window
  EXPECT_EQ(blocked.status, 429);
  EXPECT_EQ(blocked.json()["code"], "pin_attempts");
  // Moves the service's clock forward by 900,000 ms, the fifteen-minute window, instead of
  // waiting. Without this the downloads below would still get 429.
  svc.advance_clock_ms(15 * 60 * 1000);

  // Naming one id must return just that final, and the address handed out must then serve the
  // image without a token.
  Json one = ok(act(g, "download", {{"pin", pin}, {"fileIds", {finals[1]["id"]}}}));
  ASSERT_EQ(one["files"].size(), 1u);
  EXPECT_EQ(one["files"][0]["file_name"], "FINAL_0002.jpg");
  Reply bytes = svc.get(one["files"][0]["url"]);
  EXPECT_EQ(bytes.status, 200);
  EXPECT_EQ(bytes.header("Content-Type"), "image/jpeg");
  // Leaving fileIds out means the whole set, here both finals; the mode switches to the extra set.
  EXPECT_EQ(ok(act(g, "download", {{"pin", pin}}))["files"].size(), 2u);
  EXPECT_EQ(ok(act(g, "download", {{"pin", pin}, {"mode", "extra"}}))["files"][0]["file_name"],
            extra[0]["file_name"]);

  // An empty list is an error and does not mean "everything", unlike leaving the field out. An id
  // from another set is 404 even though it belongs to this gallery, so the extra file needs its
  // mode.
  struct Case {
    Json body;
    int status;
  } bad[] = {
      {{{"pin", pin}, {"fileIds", Json::array()}}, 400},
      {{{"pin", pin}, {"fileIds", "all"}}, 400},
      {{{"pin", pin}, {"fileIds", {g.files[0]}}}, 404},  // a proof is not a final
      {{{"pin", pin}, {"fileIds", {extra[0]["id"]}}}, 404},
  };
  for (const auto& c : bad) EXPECT_EQ(act(g, "download", c.body).status, c.status) << c.body.dump();

  // Every file handed out is in the activity, under the client's e-mail.
  const Json activity = ok(svc.get("/selections/" + g.id, studio.token))["download_activity"];
  // Sums the file names rather than the entries, since one download can cover several files. The
  // three successful requests gave 1 + 2 + 1 = 4; the refused ones must add nothing.
  std::size_t names = 0;
  for (const auto& entry : activity) {
    EXPECT_EQ(entry["email"], "client@example.com");
    names += entry["file_names"].size();
  }
  EXPECT_EQ(names, 4u);
}

TEST_F(GallerySiteTest, BookingLookupAnswersJsonOrThePage) {
  Gallery g = make_gallery(studio.token, "Portraits", 2);
  Json booking = ok(page("/b/" + g.code, "application/json"))["booking"];
  EXPECT_EQ(booking["booking_code"], g.code);
  EXPECT_EQ(booking["galleries"][0]["id"], g.id);
  EXPECT_EQ(booking["galleries"][0]["url"], path(g));
  EXPECT_FALSE(booking.contains("client_email"));
  // A browser-style header that also lists JSON, at lower preference, must still get the page.
  Reply html = page("/b/" + g.code, "text/html,application/xhtml+xml,application/json;q=0.9");
  EXPECT_EQ(html.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(html.body.find("Submit selection"), std::string::npos);
}

// The lookup gives the desktop what the invoice's "how to pay" needs: the collection account in
// full, mobile money and instructions; the payout account is in no form, and the desktop's origin
// may read the answer.
TEST_F(GallerySiteTest, BookingLookupCarriesTheCollectionAccountButNeverThePayoutOne) {
  Gallery g = make_gallery(studio.token, "Portraits", 1);
  Json bare = ok(page("/b/" + g.code, "application/json"))["booking"];
  // With nothing set up, both payment keys are present and null, while the instructions key is
  // left out, so a reader has to handle the two forms of "none".
  EXPECT_EQ(bare["manualPayment"], (Json{{"bank", nullptr}, {"mobileMoney", nullptr}}));
  EXPECT_FALSE(bare.contains("paymentInstructions"));

  // The two account numbers are typed with spaces and with dashes. The collection number must come
  // back as bare digits, 0123456789.
  ok(svc.json_request("PATCH", "/money/payment-settings",
                      {{"manualPaymentMethod", "bank"},
                       {"bankName", "GTBank"},
                       {"bankAccountName", "Ada & Co Ltd"},
                       {"bankAccountNumber", "0123 456 789"},
                       {"mobileMoneyType", "paybill"},
                       {"mobileMoneyNumber", "247247"},
                       {"mobileMoneyAccount", "ADA"},
                       {"paymentInstructions", "Quote the booking code."},
                       {"payoutMethod", "bank"},
                       {"payoutBankCode", "057"},
                       {"payoutBankAccountName", "Ada Owner"},
                       {"payoutBankAccountNumber", "9876-543-210"}},
                      studio.token));
  // Built by hand because the page helper has no way to send an Origin header.
  Reply r = svc.request("GET", "/b/" + g.code, {}, {}, {},
                        {{"Accept", "application/json"}, {"Origin", "app://localhost"}});
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "app://localhost");
  Json booking = ok(r)["booking"];
  EXPECT_EQ(booking["manualPayment"]["bank"], (Json{{"bankName", "GTBank"},
                                                    {"bankAccountName", "Ada & Co Ltd"},
                                                    {"bankAccountNumber", "0123456789"}}));
  EXPECT_EQ(
      booking["manualPayment"]["mobileMoney"],
      (Json{{"label", "M-Pesa Paybill"}, {"type", "paybill"}, {"number", "247247"}, {"account", "ADA"}}));
  EXPECT_EQ(booking["paymentInstructions"], "Quote the booking code.");
  for (const char* absent : {"bankDetails", "operationPolicy"})
    EXPECT_FALSE(booking.contains(absent)) << absent;
  // Joins the digits of the raw body so that the payout number would be found however it was
  // spaced or punctuated, and under any key. The cast matters because std::isdigit is undefined
  // for negative char values.
  std::string digits;
  for (char c : r.body)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  EXPECT_EQ(digits.find("9876543210"), std::string::npos) << r.body;
}

}  // namespace
}  // namespace pelgo::service::testing
