// The gallery music rows over real HTTP: the generated library (deterministic, decodable to
// the lengths it states), tracks a studio drops into the library folder, search, ranged
// previews behind expiring addresses, upload addresses with their limits, adopting a track
// and the studio's "encore" list.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "galleries/music/seed_tracks.hpp"
#include "galleries/music/vorbis_file.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Binary mode keeps the bytes exactly as stored, which the byte-for-byte comparisons in these
// tests depend on. A file that can't be opened gives an empty string, not an exception.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream is(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
}

// The length comes from the string's size, so zero bytes inside the content are written too. The
// stream doesn't create folders: the parent must exist already, and a file with the same name is
// replaced.
void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream os(p, std::ios::binary);
  os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Seconds of audio libvorbisfile decodes from the file (every sample read, not the header's claim).
double decoded_seconds(const std::filesystem::path& file) {
  OggVorbis_File vf;
  // A failed open leaves nothing to clear, so this path returns without ov_clear. The -1 lies
  // outside the tolerance around any real length, so the caller's length check fails.
  if (ov_fopen(file.c_str(), &vf) != 0) return -1;
  // The -1 asks for the current logical stream. Rate and channel count are read once here and
  // taken to hold for the whole file.
  const long rate = ov_info(&vf, -1)->rate;
  const int channels = ov_info(&vf, -1)->channels;
  char buf[8192];
  long long bytes = 0;
  int section = 0;
  // ov_read gives the number of bytes decoded, 0 at the end and a negative value for damaged data.
  // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, and the 2 is the same
  // sample width used in the final division.
  for (long n; (n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) != 0;) {
    if (n < 0) {
      ov_clear(&vf);
      return -1;
    }
    bytes += n;
  }
  ov_clear(&vf);
  // Bytes become seconds through two bytes per sample and channel. Three seconds of mono at 22050
  // Hz decode to 132300 bytes, and 132300 / (2 × 1 × 22050) = 3.0.
  return static_cast<double>(bytes) / (2.0 * channels * rate);
}

// Googletest builds a new fixture for each test, so galleries and adopted tracks from one test
// don't reach the next. Two studios are signed in from the start, which lets a test check what one
// of them sees of the other's work.
class MusicTest : public ::testing::Test {
 protected:
  // The status check is an EXPECT, so a wrong status marks the test as failed but still goes on to
  // parse the body. The body is part of the failure message because the caller sees only the
  // parsed JSON.
  Json ok(const Reply& r, int status = 200) {
    EXPECT_EQ(r.status, status) << r.body;
    return r.json();
  }
  // Creation answers 201, unlike the default 200 of ok(). The eventId it returns is the id that
  // the /selections paths take as the gallery.
  std::string gallery(const std::string& token, const std::string& title = "Wedding") {
    return ok(svc.json_request("POST", "/bookings/standalone-collection", {{"title", title}}, token),
              201)["eventId"];
  }
  // The rest is appended as it stands, so callers percent-encode any query text themselves.
  std::string music(const std::string& gallery_id, const std::string& rest) {
    return "/selections/" + gallery_id + "/music/" + rest;
  }
  // The path and query of an absolute address the service handed out.
  std::string local(const std::string& url) {
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The service's own base is then cut off, because the request helpers take a path and
    // not an absolute address.
    EXPECT_EQ(url.rfind(svc.url(), 0), 0u) << url;
    return url.substr(svc.url().size());
  }
  // The order of the answer is kept, so comparing with an expected list checks the sorting as well
  // as the matches.
  std::vector<std::string> ids(const Json& tracks) {
    std::vector<std::string> out;
    for (const auto& t : tracks) out.push_back(t["id"]);
    return out;
  }

  // Members are initialised in the order they are declared, and both sessions call svc in their
  // initialisers. The service has to stay above them.
  TestService svc;
  Session studio = svc.account("Ada", "ada@example.com");
  Session other = svc.account("Bo", "bo@example.com");
};

TEST_F(MusicTest, SeedIsDeterministicDistinctAndDecodesToItsStatedLengths) {
  const std::string g = gallery(studio.token);
  // A limit of 50 is well above the 12 seed tracks, so one page holds the whole library and the
  // loop below covers every track.
  const Json all = ok(svc.get(music(g, "search?limit=50"), studio.token));
  ASSERT_EQ(all["tracks"].size(), 12u);
  EXPECT_EQ(all["total"], 12);

  TempDir again;
  // This second generation goes into a separate folder, so each track can be compared with the one
  // the service made for itself.
  music::write_seed_tracks(again.path());
  std::set<std::string> distinct;
  for (const auto& t : all["tracks"]) {
    const std::string id = t["id"];
    // A library track is stored under its id with the .ogg ending, which links the search answer
    // to the file on disk.
    const auto file = svc.data_dir() / "music" / (id + ".ogg");
    const double stated = t["duration"];
    EXPECT_GE(stated, 20.0) << id;
    EXPECT_LE(stated, 40.0) << id;
    // The stated length is checked against samples that were really decoded. A file that can't be
    // decoded yields -1 and fails here, since the stated length should be at least 20.
    EXPECT_NEAR(decoded_seconds(file), stated, 0.1) << id;
    EXPECT_FALSE(t["name"].get<std::string>().empty());
    EXPECT_FALSE(t["artistName"].get<std::string>().empty());
    EXPECT_FALSE(t["moods"].empty());
    const std::string bytes = read_file(file);
    // Comparing inside EXPECT_TRUE means a mismatch prints the track id and not two whole binary
    // files.
    EXPECT_TRUE(bytes == read_file(again.path() / (id + ".ogg"))) << id << " differs between two generations";
    distinct.insert(bytes);
  }
  // The set holds complete file contents, so two tracks with identical audio would collapse into
  // one entry and leave fewer than 12.
  EXPECT_EQ(distinct.size(), 12u);
}

TEST_F(MusicTest, SearchMatchesNameArtistAndMoodIgnoringCaseAndPages) {
  const std::string g = gallery(studio.token);
  struct Case {
    std::string q;
    std::vector<std::string> ids;
  };
  // Queries are already percent-encoded, with %20 for a space. The padded "tide" case shows that
  // outer spaces are ignored, and "polka" shows that no match is an empty list with status 200,
  // not a 404. Expected ids are in library order.
  const std::vector<Case> cases{
      {"morning", {"seed-01-morning-light"}},
      {"MORNING%20Light", {"seed-01-morning-light"}},
      {"ada%20lumen", {"seed-01-morning-light", "seed-03-first-dance", "seed-11-evening-vows"}},
      {"Wedding", {"seed-03-first-dance", "seed-11-evening-vows"}},
      {"CALM", {"seed-01-morning-light", "seed-08-slow-tide"}},
      {"%20%20tide%20", {"seed-08-slow-tide"}},
      {"polka", {}},
  };
  for (const auto& c : cases) {
    const Json r = ok(svc.get(music(g, "search?q=" + c.q), studio.token));
    EXPECT_EQ(ids(r["tracks"]), c.ids) << c.q;
    // The total counts all matches. It equals the list length here because each result fits on one
    // page.
    EXPECT_EQ(r["total"], c.ids.size()) << c.q;
  }

  const Json first = ok(svc.get(music(g, "search?limit=5"), studio.token));
  EXPECT_EQ(first["tracks"].size(), 5u);
  EXPECT_TRUE(first["has_more"]);
  // Skipping 10 of 12 leaves two tracks on a page of five. The total stays 12 whatever part is
  // shown, and has_more turns false because 10 + 2 reaches it.
  const Json last = ok(svc.get(music(g, "search?limit=5&skip=10"), studio.token));
  EXPECT_EQ(ids(last["tracks"]), (std::vector<std::string>{"seed-11-evening-vows", "seed-12-summer-roads"}));
  EXPECT_FALSE(last["has_more"]);
  EXPECT_EQ(last["total"], 12);

  // Each request breaks one bound: a limit below 1, a negative skip and a query of 101 characters.
  // They are refused with 400 rather than clamped to the nearest allowed value.
  for (const std::string& bad :
       std::vector<std::string>{"search?limit=0", "search?skip=-1", "search?q=" + std::string(101, 'a')})
    EXPECT_EQ(svc.get(music(g, bad), studio.token).status, 400) << bad;
}

TEST_F(MusicTest, PreviewAnswersRangesUntilItsAddressExpires) {
  const std::string g = gallery(studio.token);
  EXPECT_EQ(svc.get(music(g, "preview/no-such-track"), studio.token).status, 404);
  // The preview row needs the token but answers only with an address. The audio is then fetched
  // from that address without a token, so its signature alone grants access.
  const std::string url = local(ok(svc.get(music(g, "preview/seed-06-sunday-market"), studio.token))["url"]);
  const std::string whole = read_file(svc.data_dir() / "music" / "seed-06-sunday-market.ogg");

  // Both ends of a byte range are inclusive, so 0-99 means 100 bytes, which is what the substr
  // below takes.
  Reply part = svc.request("GET", url, {}, {}, {}, {{"Range", "bytes=0-99"}});
  ASSERT_EQ(part.status, 206);
  EXPECT_TRUE(part.body == whole.substr(0, 100));
  EXPECT_EQ(part.header("Content-Type"), "audio/ogg");
  EXPECT_EQ(part.header("Content-Range"), "bytes 0-99/" + std::to_string(whole.size()));
  // A range that starts at the file's size begins one past the last byte. For a 1000-byte file the
  // last valid start is 999, so "1000-" can't be satisfied and gets 416.
  EXPECT_EQ(
      svc.request("GET", url, {}, {}, {}, {{"Range", "bytes=" + std::to_string(whole.size()) + "-"}}).status,
      416);
  Reply full = svc.get(url);
  EXPECT_EQ(full.status, 200);
  EXPECT_TRUE(full.body == whole);

  // The address names its track: signed for one, it opens no other.
  std::string swapped = url;
  // 21 is the length of the replaced id, so only the track name changes and the rest of the
  // address keeps its signature. Changing the id here means changing that count with it.
  swapped.replace(swapped.find("seed-06-sunday-market"), 21, "seed-09-confetti");
  EXPECT_EQ(svc.get(swapped).status, 403);
  EXPECT_EQ(svc.get("/music/library/seed-06-sunday-market").status, 403);

  // The service's clock is moved by 31 minutes instead of waiting. The same address answered 200
  // just before, so the passing of time is the only difference.
  svc.advance_clock_ms(31 * 60 * 1000);
  Reply expired = svc.get(url);
  EXPECT_EQ(expired.status, 403);
  // A swapped track also gets 403, so the status alone doesn't show the reason. The text ties this
  // refusal to expiry.
  EXPECT_NE(expired.body.find("Request has expired"), std::string::npos);
}

// This test doesn't use the fixture, because the fixture starts its service before the test body
// runs. The folder has to be filled before the service starts.
TEST(MusicLibraryFolder, TracksAStudioAddsArePickedUpOnStart) {
  TempDir data;
  const auto folder = data.path() / "music";
  std::filesystem::create_directories(folder);
  // 22050 samples per second for three seconds makes 66150 samples, the source of the 3.0 expected
  // for the duration below.
  std::vector<float> tone(22050 * 3);
  // This is a square wave: samples 0 to 49 are -0.1, samples 50 to 99 are +0.1, and so on. One
  // period is 100 samples, about 220 Hz at this rate.
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * static_cast<float>((i / 50) % 2) - 0.1f;
  write_file(
      folder / "Harbour Lights.ogg",
      music::encode_vorbis(tone, 22050,
                           {{"TITLE", "Harbour Lights"}, {"ARTIST", "Studio Band"}, {"MOOD", "Salty"}}, 7));
  // The explicit count of 10 is needed because the header contains zero bytes. Built from the
  // literal alone, the string would end after the fourth byte. The ID3 header is followed by 2000
  // filler bytes and names no title or artist.
  write_file(folder / "Our Song.mp3", std::string("ID3\x04\0\0\0\0\0\0", 10) + std::string(2000, '\x55'));
  // The name says MP3 but the content is HTML. The total of 14 below shows that the content is
  // looked at too, and that a bad file is skipped without stopping the start.
  write_file(folder / "fake.mp3", "<html>not audio</html>");
  write_file(folder / "notes.txt", "liner notes");

  // The service is created only now, after all four files are in place, and is given the same data
  // folder.
  TestService svc(data.path());
  Session s = svc.account("Ada", "ada@example.com");
  const std::string g =
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Party"}}, s.token)
          .json()["eventId"];
  const Json all = svc.get("/selections/" + g + "/music/search?limit=50", s.token).json();
  EXPECT_EQ(all["total"], 14);  // the seed, the Ogg file and the MP3 file

  // "salty" occurs only in the MOOD tag, so finding the track proves that the tags inside the Ogg
  // file were read. The match again ignores case.
  const Json ogg = svc.get("/selections/" + g + "/music/search?q=salty", s.token).json();
  ASSERT_EQ(ogg["tracks"].size(), 1u);
  EXPECT_EQ(ogg["tracks"][0]["id"], "harbour-lights");
  EXPECT_EQ(ogg["tracks"][0]["artistName"], "Studio Band");
  EXPECT_NEAR(ogg["tracks"][0]["duration"].get<double>(), 3.0, 0.01);

  const Json mp3 = svc.get("/selections/" + g + "/music/search?q=our%20song", s.token).json();
  ASSERT_EQ(mp3["tracks"].size(), 1u);
  // The MP3 carries no title, so its id comes from the file name: "Our Song" becomes "our-song",
  // in lower case with a hyphen for the space.
  EXPECT_EQ(mp3["tracks"][0]["id"], "our-song");
  EXPECT_EQ(mp3["tracks"][0]["duration"], 0);  // left to the player
  const std::string url =
      svc.get("/selections/" + g + "/music/preview/our-song", s.token).json()["url"].get<std::string>();
  // The preview address is absolute, so the service's base is cut off by hand here. The type
  // follows the kind of file, audio/mpeg in place of the audio/ogg served for seed tracks.
  EXPECT_EQ(svc.get(url.substr(svc.url().size())).header("Content-Type"), "audio/mpeg");
}

TEST_F(MusicTest, PresignChecksSizeTypeAndGallery) {
  const std::string g = gallery(studio.token);
  struct Case {
    const char* what;
    Json body;
    int status;
  };
  // Too large is a 413, while a wrong type, a zero size or a missing field is a 400. The size is
  // checked as stated in the request, before any bytes are sent: 21 << 20 is 22020096 bytes.
  const std::vector<Case> cases{
      {"21 MiB", {{"fileName", "long.mp3"}, {"contentType", "audio/mpeg"}, {"size", 21 << 20}}, 413},
      {"text", {{"fileName", "notes.txt"}, {"contentType", "text/plain"}, {"size", 100}}, 400},
      {"html as audio name", {{"fileName", "x.mp3"}, {"contentType", "text/html"}, {"size", 100}}, 400},
      {"empty", {{"fileName", "a.mp3"}, {"contentType", "audio/mpeg"}, {"size", 0}}, 400},
      {"no name", {{"contentType", "audio/mpeg"}, {"size", 10}}, 400},
      {"no size", {{"fileName", "a.mp3"}, {"contentType", "audio/mpeg"}}, 400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(svc.json_request("POST", music(g, "presign"), c.body, studio.token).status, c.status) << c.what;

  // Exactly 20 MiB, 20971520 bytes, is accepted, so together with the 21 MiB case this brackets
  // the limit.
  const Json fine = {{"fileName", "Our first dance!.ogg"}, {"contentType", "audio/ogg"}, {"size", 20 << 20}};
  // The body is valid, so the 404 comes from the gallery belonging to another studio. It is
  // answered as if it didn't exist.
  EXPECT_EQ(svc.json_request("POST", music(g, "presign"), fine, other.token).status, 404);
  const Json slot = ok(svc.json_request("POST", music(g, "presign"), fine, studio.token));
  const std::string key = slot["storageKey"];
  EXPECT_EQ(key.rfind("studios/", 0), 0u) << key;
  EXPECT_NE(key.find("/music/"), std::string::npos) << key;
  // Cutting at the last slash leaves the file name part of the key. The two spaces and the "!"
  // each become an underscore, while the dot and the ending stay.
  EXPECT_EQ(key.substr(key.rfind('/')), "/Our_first_dance_.ogg");
  // The upload carries no token, so the address itself grants it. Seven bytes are accepted
  // although 20 MiB were stated, so the stated size isn't an exact length.
  EXPECT_EQ(svc.request("PUT", local(slot["presignedUrl"]), "OggS...", {}, "audio/ogg").status, 200);
}

TEST_F(MusicTest, AdoptSetsTheGalleryMusicAndEncoreListsItElsewhere) {
  const std::string a = gallery(studio.token, "Ceremony"), b = gallery(studio.token, "Reception");
  EXPECT_EQ(ok(svc.get(music(b, "encore"), studio.token))["tracks"].size(), 0u);

  const Json detail = ok(svc.json_request("POST", music(a, "adopt"),
                                          {{"trackId", "seed-03-first-dance"},
                                           {"trackName", "Ada Lumen — First Dance"},
                                           {"music_start_seconds", 5},
                                           {"music_end_seconds", 20}},
                                          studio.token));
  const Json& design = detail;  // the detail carries the design fields at its top level
  // A library track is recorded with the source "upload" as well. The music_track_id is what shows
  // that it came from the library.
  EXPECT_EQ(design["music_source"], "upload") << detail.dump();
  EXPECT_EQ(design["music_track_id"], "seed-03-first-dance");
  EXPECT_EQ(design["music_start_seconds"], 5);
  EXPECT_EQ(design["music_end_seconds"], 20);

  EXPECT_EQ(ok(svc.get(music(a, "encore"), studio.token))["tracks"].size(), 0u);  // not its own gallery
  const Json encore = ok(svc.get(music(b, "encore"), studio.token))["tracks"];
  ASSERT_EQ(encore.size(), 1u);
  EXPECT_EQ(encore[0]["id"], "seed-03-first-dance");
  // The name is the trackName sent when adopting. The request had no artist field, so the
  // artistName checked next is filled in by the service.
  EXPECT_EQ(encore[0]["name"], "Ada Lumen — First Dance");
  EXPECT_EQ(encore[0]["artistName"], "Ada Lumen");
  EXPECT_EQ(encore[0]["source"], "upload");
  // The duration is that of the whole track, not the 15 seconds between the chosen start of 5 and
  // end of 20.
  EXPECT_NEAR(encore[0]["duration"].get<double>(), 36.0, 0.1);
  Reply audio = svc.get(local(encore[0]["audioUrl"]));
  EXPECT_EQ(audio.status, 200);
  EXPECT_TRUE(audio.body == read_file(svc.data_dir() / "music" / "seed-03-first-dance.ogg"));

  // Another studio sees neither the gallery nor the track.
  const std::string theirs = gallery(other.token);
  EXPECT_EQ(ok(svc.get(music(theirs, "encore"), other.token))["tracks"].size(), 0u);
  // The encore list of a gallery the studio doesn't own is a 404, while its own gallery above
  // gives an empty list with 200.
  EXPECT_EQ(svc.get(music(a, "encore"), other.token).status, 404);

  // Adopting the same track again in b keeps one entry; removing a's music drops a from the list.
  ok(svc.json_request("POST", music(b, "adopt"), {{"trackId", "seed-03-first-dance"}}, studio.token));
  // An explicit null for the source is what removes the music.
  ok(svc.json_request("PATCH", "/selections/" + a + "/design", {{"music_source", nullptr}}, studio.token));
  // Now only b has music. Asked from a, the list shows b's track; asked from b, it is empty,
  // because a gallery's own track is left out and a no longer has one.
  EXPECT_EQ(ok(svc.get(music(a, "encore"), studio.token))["tracks"].size(), 1u);  // b's
  EXPECT_EQ(ok(svc.get(music(b, "encore"), studio.token))["tracks"].size(), 0u);
}

TEST_F(MusicTest, AdoptKeepsTimesThatChangePlaybackAndTakesOnlyTheStudiosOwnAudio) {
  const std::string g = gallery(studio.token);
  // An end at or past the track's end, and a start of 0, are not kept.
  Json d = ok(svc.json_request(
      "POST", music(g, "adopt"),
      {{"trackId", "seed-09-confetti"}, {"music_start_seconds", 0}, {"music_end_seconds", 20}},
      studio.token));
  const Json& design = d;
  EXPECT_TRUE(design["music_start_seconds"].is_null());
  // Seed tracks last at least 20 seconds, so an end of 20 is dropped here because this track stops
  // at about that point.
  EXPECT_TRUE(design["music_end_seconds"].is_null());

  // The studio's own upload, read for its length.
  const std::string ogg = music::encode_vorbis(std::vector<float>(22050 * 4, 0.0f), 22050, {}, 3);
  const Json slot = ok(svc.json_request(
      "POST", music(g, "presign"),
      {{"fileName", "vows.ogg"}, {"contentType", "audio/ogg"}, {"size", ogg.size()}}, studio.token));
  ASSERT_EQ(svc.request("PUT", local(slot["presignedUrl"]), ogg, {}, "audio/ogg").status, 200);
  // For the studio's own upload, trackId carries the storage key instead of a library id. The
  // bytes have to be uploaded first, because the length is read from the stored file.
  ok(svc.json_request("POST", music(g, "adopt"), {{"trackId", slot["storageKey"]}, {"music_end_seconds", 3}},
                      studio.token));
  const std::string other_gallery = gallery(studio.token, "Second");
  const Json encore = ok(svc.get(music(other_gallery, "encore"), studio.token))["tracks"];
  ASSERT_EQ(encore.size(), 1u);
  EXPECT_EQ(encore[0]["storageKey"], slot["storageKey"]);
  // The length is the file's four seconds, not the chosen end of 3.
  EXPECT_NEAR(encore[0]["duration"].get<double>(), 4.0, 0.01);

  // Bytes that arrived as text are not a track, whatever the address was asked for.
  const Json text_slot =
      ok(svc.json_request("POST", music(g, "presign"),
                          {{"fileName", "a.mp3"}, {"contentType", "audio/mpeg"}, {"size", 5}}, studio.token));
  // The upload itself succeeds with a type other than the one the address was asked for. The
  // refusal comes later, when the stored object is adopted.
  ASSERT_EQ(svc.request("PUT", local(text_slot["presignedUrl"]), "hello", {}, "text/plain").status, 200);

  const std::string theirs = gallery(other.token);
  const Json their_slot = ok(svc.json_request(
      "POST", music(theirs, "presign"),
      {{"fileName", "b.ogg"}, {"contentType", "audio/ogg"}, {"size", ogg.size()}}, other.token));
  // The other studio's upload is valid audio, so the 404 expected for it below can only be about
  // ownership.
  ASSERT_EQ(svc.request("PUT", local(their_slot["presignedUrl"]), ogg, {}, "audio/ogg").status, 200);

  struct Case {
    const char* what;
    Json body;
    int status;
  };
  // Something the studio can't reach, unknown or another's, is a 404. Its own text upload and
  // impossible times are a 400, because the object or track is found but can't be used that way.
  const std::vector<Case> cases{
      {"unknown track", {{"trackId", "seed-99"}}, 404},
      {"another studio's upload", {{"trackId", their_slot["storageKey"]}}, 404},
      {"text upload", {{"trackId", text_slot["storageKey"]}}, 400},
      {"end before start",
       {{"trackId", "seed-09-confetti"}, {"music_start_seconds", 10}, {"music_end_seconds", 5}},
       400},
      {"negative start", {{"trackId", "seed-09-confetti"}, {"music_start_seconds", -1}}, 400},
      {"no track", {{"trackName", "x"}}, 400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(svc.json_request("POST", music(g, "adopt"), c.body, studio.token).status, c.status) << c.what;
  // Library tracks are open to every studio in these tests, so the 404 here is about the gallery
  // and not the track.
  EXPECT_EQ(
      svc.json_request("POST", music(g, "adopt"), {{"trackId", "seed-09-confetti"}}, other.token).status,
      404);
}

TEST_F(MusicTest, DesignChangeSavesAnUploadOrALinkAndTheDetailCarriesIt) {
  const std::string g = gallery(studio.token);
  const std::string design = "/selections/" + g + "/design";
  const std::string ogg = music::encode_vorbis(std::vector<float>(22050 * 6, 0.0f), 22050, {}, 5);
  const Json slot = ok(svc.json_request(
      "POST", music(g, "presign"),
      {{"fileName", "vows.ogg"}, {"contentType", "audio/ogg"}, {"size", ogg.size()}}, studio.token));
  ASSERT_EQ(svc.request("PUT", local(slot["presignedUrl"]), ogg, {}, "audio/ogg").status, 200);
  const std::string key = slot["storageKey"];

  const Json answer = ok(svc.json_request("PATCH", design,
                                          {{"music_source", "upload"},
                                           {"music_storage_key", key},
                                           {"music_track_name", "Our vows"},
                                           {"music_start_seconds", 1.5},
                                           {"music_end_seconds", 4}},
                                          studio.token));
  const Json detail = ok(svc.get("/selections/" + g, studio.token));
  // The same checks run on the answer to the change and on a fresh read. A value that was only
  // echoed back and not saved would fail on the second pass.
  for (const Json* j : {&answer, &detail}) {
    EXPECT_EQ((*j)["music_source"], "upload") << j->dump();
    EXPECT_EQ((*j)["music_storage_key"], key);
    EXPECT_TRUE((*j)["music_url"].is_null());
    EXPECT_EQ((*j)["music_track_name"], "Our vows");
    EXPECT_EQ((*j)["music_start_seconds"], 1.5);
    EXPECT_EQ((*j)["music_end_seconds"], 4);
    // The length is read from the stored file, six seconds, and isn't the 2.5 seconds between
    // start and end. The request doesn't send a duration at all.
    EXPECT_NEAR((*j)["music_duration_seconds"].get<double>(), 6.0, 0.01);
  }
  // The uploaded track is offered in the studio's other galleries.
  const Json encore = ok(svc.get(music(gallery(studio.token, "Second"), "encore"), studio.token))["tracks"];
  ASSERT_EQ(encore.size(), 1u);
  EXPECT_EQ(encore[0]["storageKey"], key);

  // A link plays from its address, without times that change nothing.
  const Json link = ok(svc.json_request(
      "PATCH", design, {{"music_source", "link"}, {"music_url", "https://tracks.example.com/a.mp3"}},
      studio.token));
  EXPECT_EQ(link["music_url"], "https://tracks.example.com/a.mp3");
  // Switching to a link clears the upload's key, so at most one of the key and the address is set.
  EXPECT_TRUE(link["music_storage_key"].is_null());
  // The earlier start of 1.5 belonged to the upload. It isn't carried over to the link, whose
  // request sent no times.
  EXPECT_TRUE(link["music_start_seconds"].is_null());

  // Clearing the source alone clears the fields that depend on it; the request doesn't name them.
  const Json removed = ok(svc.json_request("PATCH", design, {{"music_source", nullptr}}, studio.token));
  for (const char* k : {"music_source", "music_storage_key", "music_url", "music_track_name"})
    EXPECT_TRUE(removed[k].is_null()) << k;
}

TEST_F(MusicTest, DesignChangeRefusesMusicItCannotPlay) {
  const std::string g = gallery(studio.token);
  const std::string design = "/selections/" + g + "/design";
  const Json text_slot =
      ok(svc.json_request("POST", music(g, "presign"),
                          {{"fileName", "a.mp3"}, {"contentType", "audio/mpeg"}, {"size", 5}}, studio.token));
  ASSERT_EQ(svc.request("PUT", local(text_slot["presignedUrl"]), "hello", {}, "text/plain").status, 200);
  const std::string theirs = gallery(other.token);
  const std::string ogg = music::encode_vorbis(std::vector<float>(22050, 0.0f), 22050, {}, 7);
  const Json their_slot = ok(svc.json_request(
      "POST", music(theirs, "presign"),
      {{"fileName", "b.ogg"}, {"contentType", "audio/ogg"}, {"size", ogg.size()}}, other.token));
  ASSERT_EQ(svc.request("PUT", local(their_slot["presignedUrl"]), ogg, {}, "audio/ogg").status, 200);
  // This upload is valid and belongs to the studio, so the cases that use it below can fail only
  // on their times.
  const Json own_slot = ok(svc.json_request(
      "POST", music(g, "presign"),
      {{"fileName", "c.ogg"}, {"contentType", "audio/ogg"}, {"size", ogg.size()}}, studio.token));
  ASSERT_EQ(svc.request("PUT", local(own_slot["presignedUrl"]), ogg, {}, "audio/ogg").status, 200);

  struct Case {
    const char* what;
    Json body;
    int status;
  };
  // The link with a semicolon matters because a link's origin is put into the page's
  // Content-Security-Policy header, where a semicolon starts a new directive. In "end before
  // start" both times lie inside the one-second track, so only their order is wrong. A start sent
  // as the string "1" is refused, not converted.
  const std::vector<Case> cases{
      {"unknown source", {{"music_source", "radio"}}, 400},
      {"upload without key", {{"music_source", "upload"}}, 400},
      {"missing object",
       {{"music_source", "upload"}, {"music_storage_key", "studios/x/music/none.ogg"}},
       404},
      {"another studio's upload",
       {{"music_source", "upload"}, {"music_storage_key", their_slot["storageKey"]}},
       404},
      {"text upload", {{"music_source", "upload"}, {"music_storage_key", text_slot["storageKey"]}}, 400},
      {"link without address", {{"music_source", "link"}}, 400},
      {"script link", {{"music_source", "link"}, {"music_url", "javascript:alert(1)"}}, 400},
      {"link breaking the policy",
       {{"music_source", "link"}, {"music_url", "https://a.example.com; script-src *"}},
       400},
      {"end before start",
       {{"music_source", "upload"},
        {"music_storage_key", own_slot["storageKey"]},
        {"music_start_seconds", 0.8},
        {"music_end_seconds", 0.5}},
       400},
      {"start as text",
       {{"music_source", "upload"},
        {"music_storage_key", own_slot["storageKey"]},
        {"music_start_seconds", "1"}},
       400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(svc.json_request("PATCH", design, c.body, studio.token).status, c.status) << c.what;
  // After all the refusals the gallery still has no music, so a refused change leaves nothing half
  // saved.
  EXPECT_TRUE(ok(svc.get("/selections/" + g, studio.token))["music_source"].is_null());
  // The owner could send this body with success. Another studio gets 404 for the gallery itself.
  EXPECT_EQ(svc.json_request("PATCH", design,
                             {{"music_source", "upload"}, {"music_storage_key", own_slot["storageKey"]}},
                             other.token)
                .status,
            404);
}

TEST_F(MusicTest, ClientSitePlaysTheGalleryMusicBetweenItsStartAndEnd) {
  // This test needs the booking's id as well as the gallery's, so it makes the collection directly
  // instead of through gallery().
  const Json made = ok(
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Party"}}, studio.token), 201);
  const std::string g = made["eventId"], booking = made["bookingId"];
  const std::string code = ok(svc.get("/bookings/" + booking, studio.token))["booking"]["booking_code"];
  ok(svc.json_request("POST", "/__test/gallery-files", {{"galleryId", g}, {"photos", 1}}), 201);
  // The client's page is read only after the gallery has a photo and the booking is published. The
  // page address uses the booking code, not the booking id.
  ok(svc.json_request("POST", "/bookings/" + booking + "/publish", Json::object(), studio.token));
  const std::string page_path = "/b/" + code + "/events/" + g;
  // Each call fetches the page again, without a token, so every later check sees the design as it
  // is at that moment.
  auto page = [&] { return svc.request("GET", page_path, {}, {}, {}, {{"Accept", "text/html"}}); };
  EXPECT_EQ(page().body.find("<audio"), std::string::npos);

  ok(svc.json_request(
      "POST", music(g, "adopt"),
      {{"trackId", "seed-03-first-dance"}, {"music_start_seconds", 5}, {"music_end_seconds", 20}},
      studio.token));
  Reply r = page();
  ASSERT_EQ(r.status, 200);
  std::smatch audio;
  // Times are written with three decimals, so a start of 5 appears as "5.000". The capture group
  // takes the audio address for the request below.
  ASSERT_TRUE(std::regex_search(r.body, audio,
                                std::regex("<audio id=\"gallery-music\" preload=\"auto\" src=\"([^\"]+)\" "
                                           "data-start=\"5.000\" data-end=\"20.000\">")))
      << r.body;
  // The address is HTML-escaped inside the attribute. Its "&amp;" must become "&" again, or the
  // query parameters after the first would arrive under wrong names.
  const std::string src = std::regex_replace(audio[1].str(), std::regex("&amp;"), "&");
  Reply track = svc.get(src);
  EXPECT_EQ(track.status, 200);
  EXPECT_TRUE(track.body == read_file(svc.data_dir() / "music" / "seed-03-first-dance.ogg"));
  // The semicolon straight after 'self' shows that no other origin is allowed while the track is
  // served by the service itself.
  EXPECT_NE(r.header("Content-Security-Policy").find("media-src 'self';"), std::string::npos);

  // A linked track is the one other origin the page may play from.
  ok(svc.json_request(
      "PATCH", "/selections/" + g + "/design",
      {{"music_source", "link"}, {"music_url", "https://tracks.example.com/song.mp3?x=1&y=2"}},
      studio.token));
  r = page();
  // The "&" in the link's query is escaped in the page. The policy checked next names only the
  // origin, without the path or the query.
  EXPECT_NE(r.body.find("src=\"https://tracks.example.com/song.mp3?x=1&amp;y=2\""), std::string::npos);
  EXPECT_NE(r.header("Content-Security-Policy").find("media-src 'self' https://tracks.example.com;"),
            std::string::npos);

  ok(svc.json_request("PATCH", "/selections/" + g + "/design", {{"music_source", nullptr}}, studio.token));
  EXPECT_EQ(page().body.find("<audio"), std::string::npos);
}

TEST_F(MusicTest, EveryRowNeedsAToken) {
  const std::string g = gallery(studio.token);
  // The gallery and the track are real, so a missing object can't be the cause of a refusal.
  const std::vector<std::pair<std::string, std::string>> rows{
      {"GET", music(g, "search?q=calm")}, {"GET", music(g, "preview/seed-01-morning-light")},
      {"GET", music(g, "encore")},        {"POST", music(g, "presign")},
      {"POST", music(g, "adopt")},
  };
  // An empty JSON object lacks the fields that presign and adopt require, which with a valid token
  // is a 400. Getting 401 shows that the token is checked before the body.
  for (const auto& [method, path] : rows) {
    EXPECT_EQ(svc.request(method, path, "{}").status, 401) << path;
    // A token that is present but not valid is treated the same as none at all.
    EXPECT_EQ(svc.request(method, path, "{}", "forged.token.here").status, 401) << path;
  }
}

}  // namespace
}  // namespace pelgo::service::testing
