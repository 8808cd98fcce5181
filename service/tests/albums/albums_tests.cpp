// Photobooks over real HTTP: photo analysis of real images with known properties, the
// auto-selection, layout jobs (states, cancellation, the page budget, the shared templates),
// drafts, versions and publishing, and albums of another studio kept out of reach.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "albums/templates.hpp"
#include "albums/template_data.hpp"
#include "demo/sample_photo.hpp"
#include "media/codecs.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Freely licensed photographs that Debian's python3-skimage ships; the astronaut has a face.
const std::filesystem::path kPictures = "/usr/lib/python3/dist-packages/skimage/data";

// Asks the decoder for three channels, so a grey picture such as camera.png also comes back as
// RGB.
cv::Mat picture(const std::string& name) {
  std::ifstream in(kPictures / name, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  media::Image img = media::decode_png(bytes, 3);
  cv::Mat rgb(static_cast<int>(img.height), static_cast<int>(img.width), CV_8UC3, img.pixels.data(),
              img.stride());
  // The Mat above only borrows the pixels of `img`, which is destroyed on return, so the caller
  // needs a copy of its own.
  return rgb.clone();
}

std::string jpeg(const cv::Mat& rgb) {
  // A cropped Mat keeps the row stride of its parent, and the flat copy below needs packed rows.
  // The 200 pixel wide crop of the astronaut has 600 bytes a row but a stride of 1536; cloning
  // packs it.
  cv::Mat m = rgb.isContinuous() ? rgb : rgb.clone();
  media::Image img =
      media::Image::uninitialised(static_cast<std::uint32_t>(m.cols), static_cast<std::uint32_t>(m.rows), 3);
  std::copy(m.data, m.data + img.pixels.size(), img.pixels.begin());
  const auto bytes = media::encode_jpeg(img, 92);
  return std::string(bytes.begin(), bytes.end());
}

// The JPEG with an EXIF block: DateTimeOriginal `when` ("YYYY:MM:DD HH:MM:SS") and, unless 0,
// the Orientation tag.
std::string with_capture_time(const std::string& jpeg_bytes, const std::string& when, int orientation = 0) {
  // Little-endian, low byte first, as the "II" header announces: 0x9003 is written as 03 90.
  auto u16 = [](std::string& s, int v) { s += char(v & 255), s += char(v >> 8 & 255); };
  auto u32 = [&](std::string& s, int v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  const int ifd0_entries = orientation ? 2 : 1;
  // Offsets count from the start of the TIFF header: 8 header bytes, then for a directory 2 bytes
  // of count, 12 for each entry and 4 for the link to the next. Without orientation the EXIF
  // directory is at 26 and the date at 44; with it, at 38 and 56. Adding an entry means changing
  // these sums too.
  const int exif_at = 8 + 2 + 12 * ifd0_entries + 4, date_at = exif_at + 2 + 12 + 4;
  std::string tiff = "II*";
  // Appended on its own because a zero byte inside the literal would end the string there.
  tiff += '\0';
  u32(tiff, 8);
  u16(tiff, ifd0_entries);  // IFD0: the orientation, then the pointer to the EXIF directory
  // A 16-bit value sits in the first half of the entry's four-byte value field; the last zero
  // fills the rest and keeps the entry at 12 bytes. It comes before 0x8769 because directory
  // entries are sorted by tag.
  if (orientation) u16(tiff, 0x0112), u16(tiff, 3), u32(tiff, 1), u16(tiff, orientation), u16(tiff, 0);
  u16(tiff, 0x8769), u16(tiff, 4), u32(tiff, 1), u32(tiff, exif_at);
  u32(tiff, 0);
  u16(tiff, 1);  // EXIF directory: DateTimeOriginal, 20 ASCII bytes
  // 20 bytes do not fit in the four-byte value field, so the field holds the offset of the text
  // instead. The count is the 19 characters of `when` and the closing zero, so `when` must have
  // exactly that length.
  u16(tiff, 0x9003), u16(tiff, 2), u32(tiff, 20), u32(tiff, date_at);
  u32(tiff, 0);
  tiff += when;
  tiff += '\0';
  std::string app1 = "Exif";
  app1 += std::string(2, '\0') + tiff;
  // The segment length counts its own two bytes but not the marker. Without orientation the TIFF
  // part is 64 bytes and the "Exif" prefix 6, which gives 72.
  const int length = static_cast<int>(app1.size()) + 2;
  std::string segment = "\xFF\xE1";
  // High byte first, unlike the TIFF data: JPEG lengths are big-endian.
  segment += char(length >> 8), segment += char(length & 255);
  // The segment goes straight after the two bytes that open a JPEG; the rest of the file is
  // unchanged.
  return jpeg_bytes.substr(0, 2) + segment + app1 + jpeg_bytes.substr(2);
}

// Each test gets a new fixture and with it its own service, two studios, one collection and one
// empty album. The members at the end build these over HTTP in declaration order. The tests then
// go through the helpers: add photos with upload or generated_photos, call analyse_all, read
// photos_by_id, and call generate followed by wait_for_job.
class AlbumsTest : public ::testing::Test {
 protected:
  // A wrong status is recorded with the body, but the test goes on with whatever JSON came back.
  // Refusals can be read this way too, by passing the status expected.
  Json ok(const Reply& r, int status = 200) {
    EXPECT_EQ(r.status, status) << r.body;
    return r.json();
  }
  std::string album_path(const std::string& suffix = "") {
    return "/bookings/" + booking + "/albums/" + album + suffix;
  }

  // A file of the gallery with these bytes, as an upload leaves it.
  std::string upload(const std::string& name, const std::string& bytes,
                     const std::string& media_type = "image") {
    // The key is made from the file name, so names must differ within one test or the second
    // upload replaces the first object.
    const std::string key =
        "studios/" + studio.user["_id"].get<std::string>() + "/galleries/" + gallery + "/edited/" + name;
    // The bytes go to a presigned address first and are registered as a gallery file afterwards.
    // The content type is image/jpeg even for the video; what the service is told about the kind
    // of file is `media_type`.
    EXPECT_EQ(svc.request("PUT", svc.presign("PUT", key), bytes, {}, "image/jpeg").status, 200);
    const Json file = {{"file_name", name}, {"storage_key", key}, {"media_type", media_type}};
    return ok(svc.json_request("POST", "/__test/gallery-files",
                               {{"galleryId", gallery}, {"kind", "edited"}, {"files", {file}}}),
              201)["files"][0]["id"];
  }
  std::vector<std::string> generated_photos(int n) {
    std::vector<std::string> ids;
    const Json made_files = ok(svc.json_request("POST", "/__test/gallery-files",
                                                {{"galleryId", gallery}, {"kind", "edited"}, {"photos", n}}),
                               201);
    for (const Json& f : made_files["files"]) ids.push_back(f["id"]);
    return ids;
  }
  // Holds the album work back so that a test can look at queued states. It has to be released
  // before waiting for a result, or the polling loops run their full minute.
  void pause(bool paused) { ok(svc.json_request("POST", "/__test/album-work", {{"paused", paused}})); }

  Json status(const std::string& query = "file_type=edited") {
    return ok(svc.get(album_path("/analysis-status?" + query), studio.token));
  }
  // Asks for the analysis of every photo and waits until none is pending.
  void analyse_all() {
    // Without selected_photo_ids the request covers the whole album. Photos that have been
    // analysed before are left as they are.
    ok(svc.json_request("POST", album_path("/analyze"), {{"reanalyze", false}}, studio.token), 202);
    // 1200 tries 50 ms apart give the analysis about a minute.
    for (int i = 0; i < 1200 && !status()["complete"].get<bool>(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // This ends only the helper when it fails, not the calling test.
    ASSERT_TRUE(status()["complete"].get<bool>()) << status().dump();
  }
  // A snapshot, to be fetched again after anything changes. Looking up an id that is not in the
  // map adds a null entry, so a missing photo shows as a failed comparison or a JSON type error.
  std::map<std::string, Json> photos_by_id() {
    std::map<std::string, Json> out;
    const Json list = ok(svc.get(album_path("/photos?file_type=edited"), studio.token));
    for (const Json& p : list["photos"]) out[p["photo_id"]] = p;
    return out;
  }
  // Gives up after about a minute and returns the last state seen, so callers check the status
  // before they use the album in it.
  Json wait_for_job(const std::string& job_id) {
    Json job;
    for (int i = 0; i < 1200; ++i) {
      job = ok(svc.get(album_path("/generate/jobs/" + job_id), studio.token));
      if (job["status"] == "completed" || job["status"] == "failed") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return job;
  }
  // The reply holds a job_id, not an album; the layout is read later through wait_for_job. The
  // photos have to be analysed before this is called, since the request does not wait for it.
  Json generate(const std::vector<std::string>& ids, int max_pages, int expect = 202) {
    const Json body = {
        {"selected_photo_ids", ids},
        {"max_pages", max_pages},
        {"album_size", {{"preset", "10x10"}, {"width_in", 10}, {"height_in", 10}, {"orientation", "square"}}},
        {"options", {{"prefer_spreads", true}, {"include_cover", true}, {"style", "classic"}}},
        {"wait_for_analysis", false},
        {"async", true}};
    return ok(svc.json_request("POST", album_path("/generate"), body, studio.token), expect);
  }

  // The order of these members matters: each initialiser uses the ones above it, the service
  // first, then the accounts, the collection and the album.
  TestService svc;
  Session studio = svc.account("Ada", "ada@example.com");
  Session other = svc.account("Bo", "bo@example.com");
  Json made = ok(
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Wedding"}}, studio.token), 201);
  std::string booking = made["bookingId"], gallery = made["eventId"];
  std::string album =
      ok(svc.json_request("POST", "/bookings/" + booking + "/albums",
                          {{"sourceEventIds", {gallery}},
                           {"albumSize", {{"preset", "10x10"}, {"width_in", 10}, {"height_in", 10}}},
                           {"maxPages", 20}},
                          studio.token),
         201)["album_id"];
};

TEST_F(AlbumsTest, AnalysisReadsWhatIsInEachPhoto) {
  const cv::Mat astronaut = picture("astronaut.png");
  cv::Mat blurred, coffee_copy;
  // With a kernel size of 0 OpenCV derives it from the sigma of 4.
  cv::GaussianBlur(astronaut, blurred, {0, 0}, 4);
  const cv::Mat coffee = picture("coffee.png");
  coffee.convertTo(coffee_copy, -1, 1.0, 12);  // a little brighter and cropped: the same shot
  coffee_copy = coffee_copy(cv::Rect(6, 4, coffee.cols - 12, coffee.rows - 8)).clone();

  // cv::Mat takes rows before columns, so this is 600 wide and 400 high. It has no capture time.
  const std::string grey = upload("grey.jpg", jpeg(cv::Mat(400, 600, CV_8UC3, cv::Scalar(128, 128, 128))));
  const std::string sharp = upload("sharp.jpg", with_capture_time(jpeg(astronaut), "2024:06:01 14:00:00"));
  const std::string soft = upload("soft.jpg", with_capture_time(jpeg(blurred), "2024:06:01 14:01:00"));
  const std::string mono =
      upload("mono.jpg", with_capture_time(jpeg(picture("camera.png")), "2024:06:01 14:05:00"));
  const std::string near1 = upload("coffee1.jpg", with_capture_time(jpeg(coffee), "2024:06:01 16:00:00"));
  const std::string near2 =
      upload("coffee2.jpg", with_capture_time(jpeg(coffee_copy), "2024:06:01 16:00:05"));
  const std::string broken = upload("broken.jpg", "not a picture at all");
  const std::string clip = upload("clip.mp4", "a video", "video");

  EXPECT_EQ(status(), Json({{"total", 8}, {"ready", 0}, {"failed", 0}, {"complete", false}}));
  analyse_all();
  // 7 ready out of 8: the six readable photos and the skipped video. A failed photo does not keep
  // the analysis from being complete.
  EXPECT_EQ(status(), Json({{"total", 8}, {"ready", 7}, {"failed", 1}, {"complete", true}}));
  auto p = photos_by_id();

  // A flat grey frame: nothing to show.
  EXPECT_EQ(p[grey]["analysis_status"], "ready");
  EXPECT_FALSE(p[grey]["album_worthy"].get<bool>());
  EXPECT_EQ(p[grey]["cull_reason"], "no_subject_low_emotion");
  EXPECT_TRUE(p[grey]["is_black_and_white"].get<bool>());
  // 128 / 255 is about 0.502; the tolerance leaves room for JPEG rounding.
  EXPECT_NEAR(p[grey]["brightness"].get<double>(), 0.5, 0.02);
  EXPECT_EQ(p[grey]["face_count"], 0);
  EXPECT_EQ(p[grey]["width"], 600);
  EXPECT_EQ(p[grey]["height"], 400);
  EXPECT_EQ(p[grey]["orientation"], "landscape");
  EXPECT_DOUBLE_EQ(p[grey]["aspect_ratio"].get<double>(), 1.5);

  // The sharp portrait: one face where the astronaut's face is, warm, kept, the strongest.
  EXPECT_TRUE(p[sharp]["album_worthy"].get<bool>());
  EXPECT_FALSE(p[sharp].contains("cull_reason"));
  ASSERT_EQ(p[sharp]["face_count"], 1);
  const Json face = p[sharp]["primary_face_box"];
  // The centre of the box is compared, as a fraction of the frame, so the detector may draw a
  // somewhat larger or smaller box.
  EXPECT_NEAR(face["x"].get<double>() + face["w"].get<double>() / 2, 0.44, 0.06);
  EXPECT_NEAR(face["y"].get<double>() + face["h"].get<double>() / 2, 0.22, 0.06);
  EXPECT_EQ(p[sharp]["face_boxes"].size(), 1u);
  EXPECT_EQ(p[sharp]["shot_type"], "portrait");
  EXPECT_EQ(p[sharp]["scene"], "people");
  EXPECT_EQ(p[sharp]["dominant_tone"], "warm");
  EXPECT_FALSE(p[sharp]["is_black_and_white"].get<bool>());
  EXPECT_EQ(p[sharp]["orientation"], "square");
  EXPECT_EQ(p[sharp]["captured_at"], "2024-06-01T14:00:00");
  EXPECT_TRUE(p[sharp]["hero"].get<bool>());
  EXPECT_EQ(p[sharp]["recommended_usage"], "full_page");
  EXPECT_GT(p[sharp]["emotion_score"].get<int>(), p[grey]["emotion_score"].get<int>());
  EXPECT_GT(p[sharp]["story_rank"].get<int>(), p[soft]["story_rank"].get<int>());

  // Its blurred copy: culled as blurry, and the same shot as the sharp one, which is kept.
  EXPECT_FALSE(p[soft]["album_worthy"].get<bool>());
  // It is both blurry and the lesser copy of a pair; blurry is the reason that is reported.
  EXPECT_EQ(p[soft]["cull_reason"], "blurry");
  ASSERT_TRUE(p[soft].contains("duplicate_cluster_id"));
  EXPECT_EQ(p[soft]["duplicate_cluster_id"], p[sharp]["duplicate_cluster_id"]);

  // A black-and-white photograph.
  EXPECT_TRUE(p[mono]["is_black_and_white"].get<bool>());
  EXPECT_EQ(p[mono]["dominant_tone"], "monochrome");
  EXPECT_TRUE(p[mono]["album_worthy"].get<bool>());
  EXPECT_FALSE(p[mono].contains("duplicate_cluster_id"));

  // Two near-duplicates: one cluster, the best of it kept.
  ASSERT_TRUE(p[near1].contains("duplicate_cluster_id"));
  EXPECT_EQ(p[near1]["duplicate_cluster_id"], p[near2]["duplicate_cluster_id"]);
  EXPECT_NE(p[near1]["duplicate_cluster_id"], p[sharp]["duplicate_cluster_id"]);
  // Exactly one of the two is kept. Which one is not fixed, so the checks below work out the
  // lesser one first.
  EXPECT_EQ(p[near1]["album_worthy"].get<bool>() + p[near2]["album_worthy"].get<bool>(), 1);
  const std::string lesser = p[near1]["album_worthy"].get<bool>() ? near2 : near1;
  EXPECT_EQ(p[lesser]["cull_reason"], "duplicate");

  // Moments follow the capture times: a two-hour pause starts a new one.
  EXPECT_EQ(p[sharp]["moment_key"], p[soft]["moment_key"]);
  EXPECT_EQ(p[sharp]["moment_key"], p[mono]["moment_key"]);
  // mono was taken at 14:05 and near1 at 16:00, so the pause between the moments is 1 hour 55
  // minutes.
  EXPECT_NE(p[sharp]["moment_key"], p[near1]["moment_key"]);
  EXPECT_EQ(p[near1]["moment_key"], p[near2]["moment_key"]);
  EXPECT_LT(p[sharp]["sequence"].get<int>(), p[mono]["sequence"].get<int>());
  EXPECT_LT(p[mono]["sequence"].get<int>(), p[near1]["sequence"].get<int>());

  // What cannot be read fails; a video is skipped.
  EXPECT_EQ(p[broken]["analysis_status"], "failed");
  EXPECT_EQ(p[clip]["analysis_status"], "skipped");
  EXPECT_FALSE(p[clip]["album_worthy"].get<bool>());

  // The selection leaves culls, lesser duplicates and what was not analysed out.
  const Json chosen = ok(svc.get(album_path("/auto-select"), studio.token));
  const std::string kept_coffee = lesser == near1 ? near2 : near1;
  // In capture order: 14:00, 14:05, 16:00. The grey frame has no place here because it was culled.
  EXPECT_EQ(chosen["photo_ids"], Json({sharp, mono, kept_coffee}));
  EXPECT_EQ(chosen["selection_count"], 3);
  int scenes = 0;
  for (const auto& [scene, n] : chosen["scene_breakdown"].items()) scenes += n.get<int>();
  EXPECT_EQ(scenes, 3);
  EXPECT_EQ(chosen["scene_breakdown"]["people"], 1);
  // The warning counts the broken file but not the skipped video.
  EXPECT_EQ(chosen["warnings"], Json({"1 photo could not be analyzed"}));
  const Json one = ok(svc.get(album_path("/auto-select?photo_count=1&refresh=true"), studio.token));
  // With room for one photo the strongest is chosen, not the earliest or the first uploaded; here
  // sharp happens to be the earliest as well.
  EXPECT_EQ(one["photo_ids"], Json({sharp}));
  const Json asked = ok(svc.get(album_path("/auto-select?photo_count=5&max_pages=4"), studio.token));
  // Asking for five does not bring culled photos back: three come, with a warning.
  EXPECT_EQ(asked["photo_ids"].size(), 3u);
  EXPECT_NE(asked["warnings"].dump().find("Only 3 album-worthy photos"), std::string::npos) << asked.dump();

  // Analysing again on request re-reads every photo; without it, analysed photos stay as they are.
  EXPECT_EQ(ok(svc.json_request("POST", album_path("/analyze"), {{"selected_photo_ids", {sharp, broken}}},
                                studio.token),
               202)["queued"],
            1);
  EXPECT_EQ(ok(svc.json_request("POST", album_path("/analyze"),
                                {{"selected_photo_ids", {sharp}}, {"reanalyze", true}}, studio.token),
               202)["queued"],
            1);
}

TEST_F(AlbumsTest, AnalysisReadsExposureToneOrientationAndFaceSizes) {
  const cv::Mat astronaut = picture("astronaut.png");
  cv::Mat dark, bright, swapped, lying, group;
  // Scaled to 0.12, white falls from 255 to about 31, so the mean must stay under 0.12 of full
  // brightness.
  astronaut.convertTo(dark, -1, 0.12, 0);
  // Black becomes 205, and values above about 167 are clipped at 255, so the frame stays above 0.8
  // of full brightness.
  astronaut.convertTo(bright, -1, 0.3, 205);
  cv::cvtColor(astronaut, swapped, cv::COLOR_RGB2BGR);  // the orange suit turns blue
  // Stored lying on its side, as a camera held upright writes it with orientation 6.
  cv::rotate(astronaut(cv::Rect(0, 0, 512, 400)), lying, cv::ROTATE_90_COUNTERCLOCKWISE);
  // A square with the face in it; three of them side by side make a frame of 1080 by 360 with
  // three faces.
  const cv::Mat half = astronaut(cv::Rect(40, 0, 360, 360));
  cv::hconcat(std::vector<cv::Mat>{half, half, half}, group);

  const std::string too_dark = upload("dark.jpg", with_capture_time(jpeg(dark), "2024:06:01 10:00:00"));
  const std::string too_bright = upload("bright.jpg", with_capture_time(jpeg(bright), "2024:06:01 10:05:00"));
  const std::string cool = upload("cool.jpg", with_capture_time(jpeg(swapped), "2024:06:01 10:10:00"));
  // The capture times matter to the last checks: from cool to upright is exactly 20 minutes, from
  // upright to closeup 20 minutes and 1 second.
  const std::string upright = upload("upright.jpg", with_capture_time(jpeg(lying), "2024:06:01 10:30:00", 6));
  // 200 by 200 pixels around the head, so the face fills much more of the frame than in the whole
  // picture.
  const std::string closeup = upload(
      "closeup.jpg", with_capture_time(jpeg(astronaut(cv::Rect(130, 20, 200, 200))), "2024:06:01 10:50:01"));
  const std::string three = upload("three.jpg", with_capture_time(jpeg(group), "2024:06:01 10:51:00"));
  analyse_all();
  auto p = photos_by_id();

  for (const auto& id : {too_dark, too_bright}) {
    EXPECT_FALSE(p[id]["album_worthy"].get<bool>()) << p[id].dump();
    EXPECT_EQ(p[id]["cull_reason"], "bad_exposure") << p[id].dump();
  }
  EXPECT_LT(p[too_dark]["brightness"].get<double>(), 0.1);
  EXPECT_GT(p[too_bright]["brightness"].get<double>(), 0.88);
  EXPECT_EQ(p[cool]["dominant_tone"], "cool");
  EXPECT_TRUE(p[cool]["album_worthy"].get<bool>());

  // The orientation tag is applied before anything is measured: upright size, and the face found.
  EXPECT_EQ(p[upright]["width"], 512);
  EXPECT_EQ(p[upright]["height"], 400);
  EXPECT_EQ(p[upright]["orientation"], "landscape");
  ASSERT_EQ(p[upright]["face_count"], 1) << p[upright].dump();
  const Json face = p[upright]["primary_face_box"];
  EXPECT_NEAR(face["x"].get<double>() + face["w"].get<double>() / 2, 0.44, 0.06);
  // The face is at the same pixel height as in the whole picture, but the frame is 400 high
  // instead of 512: 0.22 * 512 / 400 is about 0.28.
  EXPECT_NEAR(face["y"].get<double>() + face["h"].get<double>() / 2, 0.28, 0.08);

  // Face size and count make the shot.
  EXPECT_EQ(p[closeup]["face_count"], 1);
  EXPECT_EQ(p[closeup]["shot_type"], "closeup");
  EXPECT_EQ(p[three]["face_count"], 3) << p[three].dump();
  EXPECT_EQ(p[three]["shot_type"], "group");
  EXPECT_EQ(p[three]["scene"], "group");
  EXPECT_GT(p[three]["emotion_score"].get<int>(), p[upright]["emotion_score"].get<int>());

  // Twenty minutes without photos is still the same moment; a second more starts a new one.
  EXPECT_EQ(p[upright]["moment_key"], p[cool]["moment_key"]);
  EXPECT_NE(p[closeup]["moment_key"], p[upright]["moment_key"]);
  EXPECT_EQ(p[closeup]["moment_key"], p[three]["moment_key"]);
}

TEST_F(AlbumsTest, AnalysisProgressAndCancellation) {
  const auto ids = generated_photos(6);
  // Paused before the request, so that the photos are surely still queued when they are checked
  // and cancelled.
  pause(true);
  ok(svc.json_request("POST", album_path("/analyze"), {{"selected_photo_ids", ids}, {"reanalyze", false}},
                      studio.token),
     202);
  EXPECT_EQ(status(), Json({{"total", 6}, {"ready", 0}, {"failed", 0}, {"complete", false}}));
  // Queued photos show no status yet; the selection says analysis is still going.
  EXPECT_FALSE(photos_by_id()[ids[0]].contains("analysis_status"));
  const Json early = ok(svc.get(album_path("/auto-select"), studio.token));
  EXPECT_TRUE(early["photo_ids"].empty());
  EXPECT_NE(early["warnings"].dump().find("still in progress"), std::string::npos) << early.dump();

  const Json cancelled = ok(svc.json_request("POST", album_path("/cancel"),
                                             {{"selected_photo_ids", {ids[0], ids[1]}}}, studio.token));
  EXPECT_EQ(cancelled["cancelled_photos"], 2);
  pause(false);
  // Waits for the four photos that were not cancelled. The whole album would never be complete,
  // because a cancelled photo stays unanalysed and still counts in the total.
  for (int i = 0; i < 1200 && status("file_type=edited&selected_photo_ids=" + ids[2] + "," + ids[3] + "," +
                                     ids[4] + "," + ids[5])["complete"] == false;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The four left ran; the two cancelled were never analysed.
  EXPECT_EQ(status(), Json({{"total", 6}, {"ready", 4}, {"failed", 0}, {"complete", false}}));
  // The counts and `complete` cover just the photos named, so two finished ones are complete while
  // the album is not.
  const Json subset = status("file_type=edited&selected_photo_ids=" + ids[2] + "," + ids[3]);
  EXPECT_EQ(subset, Json({{"total", 2}, {"ready", 2}, {"failed", 0}, {"complete", true}}));
  auto p = photos_by_id();
  EXPECT_FALSE(p[ids[0]].contains("analysis_status"));
  EXPECT_EQ(p[ids[2]]["analysis_status"], "ready");
  // Generated demo photos are sharp, well exposed landscapes.
  EXPECT_TRUE(p[ids[2]]["album_worthy"].get<bool>()) << p[ids[2]].dump();
  EXPECT_EQ(p[ids[2]]["orientation"], "landscape");
}

TEST_F(AlbumsTest, RefusedAnalysisAndSelectionRequests) {
  const auto ids = generated_photos(1);
  // One unknown id refuses the whole request, and the reply lists the unknown ones, not the valid
  // one beside it.
  const Reply unknown = svc.json_request("POST", album_path("/analyze"),
                                         {{"selected_photo_ids", {ids[0], "nope"}}}, studio.token);
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.json()["missing_photo_ids"], Json({"nope"}));
  EXPECT_EQ(
      svc.json_request("POST", album_path("/analyze"), {{"selected_photo_ids", "all"}}, studio.token).status,
      400);
  EXPECT_EQ(
      svc.json_request("POST", album_path("/cancel"), {{"generate_job_id", "nope"}}, studio.token).status,
      404);
  // Unknown file types, text in place of a number, and numbers out of range are each refused and
  // not replaced by a default.
  for (const char* query :
       {"/analysis-status?file_type=raw", "/photos?file_type=video", "/auto-select?max_pages=1",
        "/auto-select?max_pages=ten", "/auto-select?photo_count=0", "/auto-select?photo_count=201"})
    EXPECT_EQ(svc.get(album_path(query), studio.token).status, 400) << query;
  EXPECT_EQ(svc.json_request("POST", "/__test/album-work", {{"paused", "yes"}}).status, 400);
}

TEST_F(AlbumsTest, GenerationLaysTheAlbumOutWithTheSharedTemplates) {
  const auto ids = generated_photos(30);
  analyse_all();
  // Read from the embedded template data, so slot names and their order are compared with the
  // catalogue and not with a list kept here.
  const auto catalogue = albums::TemplateCatalogue::parse(albums::album_templates_json());
  // Accounts for each photo once: on the cover, in a slot or unused. `spreads` and `unused` are
  // the counts expected for the page budget.
  const auto check = [&](const Json& result, std::size_t spreads, std::size_t unused) {
    const Json& a = result["album"];
    // Starts with the cover photo, so using it again on a page counts as placed twice.
    std::set<std::string> seen{a["cover"]["photo_id"].get<std::string>()};
    EXPECT_EQ(a["cover"]["layout"], "cover_full_bleed");
    EXPECT_EQ(a["cover_photo_id"], a["cover"]["photo_id"]);
    ASSERT_EQ(a["spreads"].size(), spreads);
    for (const Json& s : a["spreads"])
      for (const char* side : {"left", "right"}) {
        const auto* t = catalogue.page(s[side]["layout"].get<std::string>());
        ASSERT_NE(t, nullptr) << s[side]["layout"];
        ASSERT_EQ(s[side]["slots"].size(), t->slots.size()) << s[side].dump();
        for (std::size_t i = 0; i < t->slots.size(); ++i) {
          EXPECT_EQ(s[side]["slots"][i]["slot"], t->slots[i]);
          EXPECT_TRUE(seen.insert(s[side]["slots"][i]["photo_id"].get<std::string>()).second)
              << "placed twice";
        }
      }
    EXPECT_EQ(a["unused_photo_ids"].size(), unused);
    for (const Json& id : a["unused_photo_ids"]) EXPECT_TRUE(seen.insert(id.get<std::string>()).second);
    // The inserts above showed no repeats, so equal sizes mean that no photo was lost either.
    EXPECT_EQ(seen.size(), ids.size());
    // The cover is not part of the page budget; ten spreads use 20 pages.
    EXPECT_EQ(a["page_budget"]["used_pages"], 2 * spreads);
    EXPECT_EQ(result["photos"].size(), ids.size());
    // The job completes before the quality pass has run, so its result is not final yet.
    EXPECT_EQ(a["quality_status"], "pending");
    EXPECT_FALSE(a["layout_final"].get<bool>());
  };

  // Twenty pages: ten spreads, every photo placed, spreads in capture order.
  const Json started = generate(ids, 20);
  EXPECT_EQ(started["warnings"], Json::array());
  const Json done = wait_for_job(started["job_id"]);
  ASSERT_EQ(done["status"], "completed") << done.dump();
  check(done, 10, 0);
  auto p = photos_by_id();
  int last = 0;
  for (const Json& s : done["album"]["spreads"]) {
    // The pages of the first spread are 2 and 3; the last of ten, with index 9, has 20 and 21.
    EXPECT_EQ(s["page_numbers"],
              Json({2 * s["spread_index"].get<int>() + 2, 2 * s["spread_index"].get<int>() + 3}));
    for (const char* side : {"left", "right"})
      for (const Json& slot : s[side]["slots"]) {
        const int seq = p[slot["photo_id"].get<std::string>()]["sequence"];
        // Strictly rising over slots, sides and spreads, so the photos follow capture order within
        // a page as well.
        EXPECT_GT(seq, last);
        last = seq;
      }
  }
  // The quality pass settles the saved draft.
  Json draft;
  // The pass changes the saved draft, not the job's result, so the draft is what is polled.
  for (int i = 0; i < 1200; ++i) {
    draft = ok(svc.get(album_path(), studio.token));
    if (draft["album"]["layout_final"] == true) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(draft["album"]["quality_status"], "checked");
  // The same time as in the job's result: the pass updated this layout and did not generate
  // another.
  EXPECT_EQ(draft["album"]["generated_at"], done["album"]["generated_at"]);

  // Two pages hold 20 photos besides the cover: the weakest 9 are left unused.
  const Json small = wait_for_job(generate(ids, 2)["job_id"]);
  ASSERT_EQ(small["status"], "completed");
  // 30 photos less the cover and the 20 on the two pages leave 9.
  check(small, 1, 9);
}

TEST_F(AlbumsTest, GenerationJobStatesAndCancellation) {
  const auto ids = generated_photos(4);
  analyse_all();
  // Keeps the first job queued, so that the second request below finds the album busy whatever the
  // machine's speed.
  pause(true);
  const std::string first = generate(ids, 4)["job_id"];
  EXPECT_EQ(ok(svc.get(album_path("/generate/jobs/" + first), studio.token))["status"], "queued");
  const Reply busy =
      svc.json_request("POST", album_path("/generate"), {{"selected_photo_ids", ids}}, studio.token);
  EXPECT_EQ(busy.status, 409);
  EXPECT_EQ(busy.json()["error"], "Album generation is already in progress for this album.");
  ok(svc.json_request("POST", album_path("/cancel"),
                      {{"selected_photo_ids", ids}, {"generate_job_id", first}}, studio.token));
  // Released after the cancellation; otherwise the job could finish first.
  pause(false);
  const Json cancelled = wait_for_job(first);
  // There is no status of its own for a cancelled job: it is "failed", told apart by its error
  // text.
  EXPECT_EQ(cancelled["status"], "failed");
  EXPECT_EQ(cancelled["error"], "Album generation cancelled");
  EXPECT_FALSE(cancelled.contains("album"));
  EXPECT_EQ(svc.get(album_path(), studio.token).status, 404);  // nothing was saved

  const Json done = wait_for_job(generate(ids, 4)["job_id"]);
  EXPECT_EQ(done["status"], "completed");
  // Cancelling a finished job leaves it finished.
  ok(svc.json_request("POST", album_path("/cancel"), {{"generate_job_id", done["job_id"]}}, studio.token));
  EXPECT_EQ(wait_for_job(done["job_id"])["status"], "completed");
}

TEST_F(AlbumsTest, RefusedGenerationRequests) {
  const auto ids = generated_photos(3);
  // Sends the body as it is and returns the reply, so that a case can also check the details of
  // the refusal.
  const auto refused = [&](const Json& body, int status) {
    const Reply r = svc.json_request("POST", album_path("/generate"), body, studio.token);
    EXPECT_EQ(r.status, status) << body.dump() << " " << r.body;
    return r.json();
  };
  // Not analysed yet.
  EXPECT_EQ(refused({{"selected_photo_ids", ids}}, 409)["missing_analysis"].size(), 3u);
  analyse_all();
  std::vector<std::string> many;
  // These ids do not exist, yet the reply is about the number of them: the limit of 200 is checked
  // before the ids are looked up.
  for (int i = 0; i < 201; ++i) many.push_back("p" + std::to_string(i));
  const Json over = refused({{"selected_photo_ids", many}}, 400);
  EXPECT_EQ(over["max"], 200);
  EXPECT_EQ(over["selected"], 201);
  // photo_count is what the album holds; a larger selection is refused and not cut down to fit.
  const Json counted = refused({{"selected_photo_ids", ids}, {"photo_count", 2}}, 400);
  EXPECT_EQ(counted["error"], "This album holds 2 photos — you selected 3.");
  EXPECT_EQ(refused({{"selected_photo_ids", {ids[0], "nope"}}}, 400)["missing_photo_ids"], Json({"nope"}));
  refused({{"selected_photo_ids", Json::array()}}, 400);
  // The same photo twice is refused, not merged into one.
  refused({{"selected_photo_ids", {ids[0], ids[0]}}}, 400);
  refused({{"selected_photo_ids", ids}, {"max_pages", 1}}, 400);
  refused({{"selected_photo_ids", ids}, {"max_pages", 201}}, 400);
  EXPECT_EQ(svc.get(album_path("/generate/jobs/nope"), studio.token).status, 404);
}

TEST_F(AlbumsTest, DraftsVersionsAndPublishing) {
  // The album itself exists from the fixture on; it is the draft that is missing until a layout is
  // saved or generated.
  EXPECT_EQ(svc.get(album_path(), studio.token).status, 404);
  EXPECT_NE(svc.get(album_path(), studio.token).json()["error"].get<std::string>().find("no album draft"),
            std::string::npos);
  const Reply early = svc.json_request("POST", album_path("/publish"), Json::object(), studio.token);
  EXPECT_EQ(early.status, 409);
  // Asking for the publishing state works without a draft, while publishing in that state is a
  // conflict.
  EXPECT_EQ(ok(svc.get(album_path("/publish"), studio.token)),
            Json({{"published", false}, {"has_unpublished_changes", false}, {"revision", 0}}));

  const Json draft = {{"album",
                       {{"title", "Ada & Bo"},
                        {"cover", {{"layout", "cover_full_bleed"}, {"photo_id", "p1"}}},
                        {"spreads", Json::array()}}},
                      {"photos", {{{"id", "p1"}, {"storage_key", "k1"}}}}};
  ok(svc.json_request("PUT", album_path(), draft, studio.token));
  // The draft comes back exactly as it was saved, with no fields added or dropped.
  EXPECT_EQ(ok(svc.get(album_path(), studio.token)), draft);
  EXPECT_EQ(svc.json_request("PUT", album_path(), {{"album", "x"}}, studio.token).status, 400);
  EXPECT_EQ(
      svc.json_request("PUT", album_path(), {{"album", Json::object()}, {"photos", 3}}, studio.token).status,
      400);

  // Versions: newest first, each readable with its album.
  EXPECT_EQ(ok(svc.get(album_path("/versions"), studio.token))["versions"], Json::array());
  const Json v1 = ok(
      svc.json_request("POST", album_path("/versions"),
                       {{"album", draft["album"]}, {"reason", "manual"}, {"label", "First"}}, studio.token),
      201)["version"];
  EXPECT_EQ(v1["label"], "First");
  EXPECT_EQ(v1["cover_photo_id"], "p1");
  // Moves the clock on so that the two versions have different times; newest first would not be
  // defined between equal ones.
  svc.advance_clock_ms(1000);
  const Json v2 =
      ok(svc.json_request("POST", album_path("/versions"),
                          {{"album", {{"title", "Older"}}}, {"reason", "before_regenerate"}}, studio.token),
         201)["version"];
  const Json list = ok(svc.get(album_path("/versions"), studio.token))["versions"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["version_id"], v2["version_id"]);
  // A label that was not given is left out, not sent as null or empty. The list leaves the albums
  // out too; they come with a single version.
  EXPECT_FALSE(list[0].contains("label"));
  EXPECT_FALSE(list[0].contains("album"));
  EXPECT_EQ(ok(svc.get(album_path("/versions/" + v1["version_id"].get<std::string>()),
                       studio.token))["version"]["album"],
            draft["album"]);
  EXPECT_EQ(svc.get(album_path("/versions/nope"), studio.token).status, 404);
  // A reason that is not known, a version without an album, and a label of 201 characters.
  for (const Json& bad :
       {Json{{"album", draft["album"]}, {"reason", "because"}}, Json{{"reason", "manual"}},
        Json{{"album", draft["album"]}, {"reason", "manual"}, {"label", std::string(201, 'x')}}})
    EXPECT_EQ(svc.json_request("POST", album_path("/versions"), bad, studio.token).status, 400) << bad.dump();

  // Publishing: a share link on the client site; a later save is an unpublished change.
  const Json published = ok(svc.json_request("POST", album_path("/publish"), Json::object(), studio.token));
  EXPECT_TRUE(published["published"].get<bool>());
  EXPECT_FALSE(published["has_unpublished_changes"].get<bool>());
  EXPECT_EQ(published["revision"], 1);
  const std::string share = published["share_url"].get<std::string>();
  // rfind with position 0 looks only at the start of the string, so 0 means that the link begins
  // with this prefix.
  ASSERT_EQ(share.rfind(svc.url() + "/b/", 0), 0u) << share;
  // Fetched without a token, as a client with the link would. The host is cut off because get
  // takes a path.
  const Reply page = svc.get(share.substr(svc.url().size()));
  EXPECT_EQ(page.status, 200);
  // The title holds an ampersand on purpose: it must be escaped in the HTML.
  EXPECT_NE(page.body.find("Ada &amp; Bo"), std::string::npos);
  // k1 is the storage key of cover photo p1, found through the draft's `photos` list.
  EXPECT_NE(page.body.find("format=auto/k1\""), std::string::npos) << page.body;
  EXPECT_EQ(svc.get("/b/ZZZZZZZZZZZZ/albums/" + album).status, 404);
  Json changed = draft;
  changed["album"]["title"] = "Ada and Bo";
  ok(svc.json_request("PUT", album_path(), changed, studio.token));
  // Saving changes the draft but not the published revision; publishing again makes revision 2.
  EXPECT_TRUE(ok(svc.get(album_path("/publish"), studio.token))["has_unpublished_changes"].get<bool>());
  EXPECT_EQ(ok(svc.json_request("POST", album_path("/publish"), Json::object(), studio.token))["revision"],
            2);
  const Json stopped = ok(svc.request("DELETE", album_path("/publish"), {}, studio.token));
  EXPECT_FALSE(stopped["published"].get<bool>());
  EXPECT_FALSE(stopped.contains("share_url"));
  // The link that worked above stops working once the album is unpublished.
  EXPECT_EQ(svc.get(share.substr(svc.url().size())).status, 404);

  // The lists show the album with its state; deleting removes it with its versions.
  const Json mine = ok(svc.get("/bookings/" + booking + "/albums", studio.token))["albums"];
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["album_id"], album);
  EXPECT_EQ(mine[0]["source_label"], "Wedding");
  // The album was created with only a width and a height, so the orientation is derived: 10 by 10
  // is square.
  EXPECT_EQ(mine[0]["album_size"]["orientation"], "square");
  // "wed" finds the album through its collection, "Wedding": part of a word is enough and case
  // does not matter. The draft's title does not contain it.
  EXPECT_EQ(ok(svc.get("/albums?status=draft&search=wed", studio.token))["total"], 1);
  EXPECT_EQ(ok(svc.get("/albums?status=published", studio.token))["total"], 0);
  EXPECT_EQ(ok(svc.get("/albums?search=nothing", studio.token))["items"], Json::array());
  EXPECT_EQ(svc.get("/albums?status=old", studio.token).status, 400);
  EXPECT_EQ(svc.request("DELETE", album_path(), {}, studio.token).status, 204);
  EXPECT_EQ(svc.get(album_path("/versions"), studio.token).status, 404);
}

TEST_F(AlbumsTest, ReviewMeasuresTheStoredPhotosInTheirFrames) {
  EXPECT_EQ(svc.json_request("POST", album_path("/review"), Json::object(), studio.token).status,
            409);  // no draft yet
  // The astronaut (512 pixels square, one face) as a panorama whose crop puts the face on the fold.
  const std::string id = upload("astronaut.jpg", jpeg(picture("astronaut.png")));
  analyse_all();
  const Json face = photos_by_id()[id]["primary_face_box"];
  const double cx = face["x"].get<double>() + face["w"].get<double>() / 2,
               cy = face["y"].get<double>() + face["h"].get<double>() / 2;
  // Half the width and a quarter of the height, 256 by 128 pixels, has the 2:1 shape of a 20 by 10
  // inch spread. Centred on the face, it puts the face at the middle of the spread, where the fold
  // is.
  const Json crop = {{"x", cx - 0.25}, {"y", cy - 0.125}, {"w", 0.5}, {"h", 0.25}};
  const Json pano = {{"layout", "panorama_spread"},
                     {"slots", {{{"slot", "main"}, {"photo_id", id}, {"crop", crop}}}}};
  const Json draft = {{"album",
                       {{"album_size", {{"width_in", 10}, {"height_in", 10}}},
                        {"spreads", {{{"left", pano}, {"right", pano}}}}}},
                      {"photos", {{{"id", id}, {"storage_key", "k"}, {"file_name", "astronaut.jpg"}}}}};
  ok(svc.json_request("PUT", album_path(), draft, studio.token));
  const Json r = ok(svc.json_request("POST", album_path("/review"), Json::object(), studio.token));
  std::set<std::string> kinds;
  for (const Json& i : r["issues"]) kinds.insert(i["kind"]);
  // The exact set, so an extra kind of issue fails the test as well as a missing one.
  EXPECT_EQ(kinds, (std::set<std::string>{"low_resolution", "face_in_gutter"})) << r.dump();
  // 256 pixels over 20 inches is 12.8, reported as 13.
  EXPECT_EQ(r["issues"][0]["issue"],
            "astronaut.jpg on Pages 2–3 prints at 13 DPI, below 300");  // 256 px over 20″
  EXPECT_EQ(svc.json_request("POST", album_path("/review"), Json::object(), other.token).status, 404);
}

TEST_F(AlbumsTest, ItineraryIsStoredEditedAndOpensTheAlbum) {
  const auto ids = generated_photos(10);
  const auto build = [&](const std::vector<std::string>& sel, bool refresh, int expect = 200) {
    return ok(svc.json_request("POST", album_path("/itinerary"),
                               {{"selected_photo_ids", sel}, {"refresh", refresh}}, studio.token),
              expect);
  };
  // Checked before analyse_all: an itinerary cannot be built from photos without an analysis, and
  // the reply lists all ten.
  EXPECT_EQ(build(ids, false, 409)["missing_analysis"].size(), 10u);
  analyse_all();
  const Json built = build(ids, false)["itinerary"];
  EXPECT_EQ(built["source"], "built");
  ASSERT_FALSE(built["items"].empty());
  EXPECT_EQ(built["items"][0]["kind"], "opening");
  std::size_t placed = 0;
  for (const Json& item : built["items"]) placed += item["photo_ids"].size();
  // The photos are spread over the items without loss; the sum would also differ if one were
  // placed twice.
  EXPECT_EQ(placed, ids.size());

  // The studio's edit is kept, over a rebuild without `refresh`, until a fresh one is asked for.
  const Json items = {
      {{"kind", "opening"}, {"title", "Getting ready"}, {"photo_ids", {ids[0], ids[1]}}},
      {{"kind", "entrance"},
       {"title", "Parents"},
       {"role", "parents_of_bride"},
       {"photo_ids", {ids[6], ids[7], ids[8]}}},
      {{"kind", "entrance"}, {"title", "Us"}, {"role", "couple"}, {"photo_ids", {ids[2], ids[3], ids[4]}}}};
  const Json edited =
      ok(svc.json_request("PUT", album_path("/itinerary"), {{"items", items}}, studio.token))["itinerary"];
  EXPECT_EQ(edited, Json({{"items", items}, {"source", "edited"}}));
  // A build without refresh returns the stored edit and makes nothing new.
  EXPECT_EQ(build(ids, false)["itinerary"], edited);

  // Generation with the itinerary recipe opens with the entrances, one a spread, in itinerary order.
  Json body = {{"selected_photo_ids", ids},
               {"max_pages", 10},
               {"options", {{"story_recipe", "itinerary"}, {"opening_spreads", 2}}}};
  const Json job =
      wait_for_job(ok(svc.json_request("POST", album_path("/generate"), body, studio.token), 202)["job_id"]);
  ASSERT_EQ(job["status"], "completed") << job.dump();
  const std::string cover = job["album"]["cover"]["photo_id"];
  // A set, because the test fixes which photos share a spread but not their slots.
  const auto photos_of = [](const Json& spread) {
    std::set<std::string> out;
    for (const char* side : {"left", "right"})
      for (const Json& slot : spread[side]["slots"]) out.insert(slot["photo_id"].get<std::string>());
    return out;
  };
  // The cover may be taken from an entrance, and that photo is then not on its spread. Removing it
  // from the expected set works either way.
  const auto without_cover = [&](std::set<std::string> s) {
    s.erase(cover);
    return s;
  };
  // The two entrance spreads and at least one more for the remaining photos; it also guards the
  // indexing below.
  ASSERT_GE(job["album"]["spreads"].size(), 3u);
  EXPECT_EQ(photos_of(job["album"]["spreads"][0]), without_cover({ids[6], ids[7], ids[8]}));
  EXPECT_EQ(photos_of(job["album"]["spreads"][1]), without_cover({ids[2], ids[3], ids[4]}));

  // refresh replaces the studio's edit, so this has to come after the checks that rely on it.
  EXPECT_EQ(build(ids, true)["itinerary"]["source"], "built");
  // Refusals.
  build({}, false, 400);
  EXPECT_EQ(build({ids[0], "nope"}, false, 400)["missing_photo_ids"], Json({"nope"}));
  // No items at all, an item with an unknown photo, and an item of an unknown kind.
  for (const Json& bad :
       {Json::object(), Json{{"items", {{{"kind", "opening"}, {"title", "X"}, {"photo_ids", {"nope"}}}}}},
        Json{{"items", {{{"kind", "party"}, {"title", "X"}, {"photo_ids", Json::array()}}}}}})
    EXPECT_EQ(svc.json_request("PUT", album_path("/itinerary"), bad, studio.token).status, 400) << bad.dump();
  EXPECT_EQ(
      svc.json_request("POST", album_path("/itinerary"), {{"selected_photo_ids", ids}}, other.token).status,
      404);
  EXPECT_EQ(svc.json_request("PUT", album_path("/itinerary"), {{"items", items}}, other.token).status, 404);
}

TEST_F(AlbumsTest, CreatingAnAlbumReusesTheOneOfTheSameCollections) {
  const Json again = ok(svc.json_request("POST", "/bookings/" + booking + "/albums",
                                         {{"sourceEventIds", {gallery}}, {"maxPages", 30}}, studio.token));
  // The same source collections give back the existing album with status 200, not 201, even though
  // maxPages differs.
  EXPECT_EQ(again, Json({{"album_id", album}, {"reused_existing", true}}));
  // A collection of the same studio but under another booking: owning it is not enough to use it
  // as a source here.
  const Json foreign = ok(
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Other"}}, studio.token), 201);
  for (const Json& bad :
       {Json{{"sourceEventIds", {foreign["eventId"]}}}, Json{{"maxPages", 1}},
        Json{{"albumSize", {{"width_in", 0}, {"height_in", 10}}}}, Json{{"sourceEventIds", "all"}}})
    EXPECT_EQ(svc.json_request("POST", "/bookings/" + booking + "/albums", bad, studio.token).status, 400)
        << bad.dump();
}

TEST_F(AlbumsTest, AnotherStudioNeverReachesTheAlbum) {
  const auto ids = generated_photos(2);
  analyse_all();
  // Waits for the job, so the paths below include a real, finished job and the 404 cannot come
  // from a wrong id.
  const std::string job = wait_for_job(generate(ids, 4)["job_id"])["job_id"];
  // Another studio gets 404, the same status as for an album that does not exist.
  for (const std::string& path :
       {album_path(), album_path("/photos"), album_path("/analysis-status"), album_path("/auto-select"),
        album_path("/generate/jobs/" + job), album_path("/versions"), album_path("/publish"),
        "/bookings/" + booking + "/albums"})
    EXPECT_EQ(svc.get(path, other.token).status, 404) << path;
  // One body for all of these paths. It lacks the album that /versions demands of the owner with a
  // 400, so the 404 shows that access is checked before the body.
  for (const std::string& path :
       {album_path("/analyze"), album_path("/cancel"), album_path("/generate"), album_path("/versions"),
        album_path("/publish"), "/bookings/" + booking + "/albums"})
    EXPECT_EQ(svc.json_request("POST", path, {{"selected_photo_ids", ids}}, other.token).status, 404) << path;
  EXPECT_EQ(svc.json_request("PUT", album_path(), {{"album", Json::object()}}, other.token).status, 404);
  EXPECT_EQ(svc.request("DELETE", album_path(), {}, other.token).status, 404);
  // The studio's own list still works and is simply empty.
  EXPECT_EQ(ok(svc.get("/albums", other.token))["total"], 0);

  // Its own booking does not open this album either.
  const Json own =
      ok(svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Mine"}}, other.token), 201);
  // A booking this studio does own, combined with the other studio's album. Owning the booking
  // passes the first half of the path, so the album must be checked against that booking too.
  const std::string crossed = "/bookings/" + own["bookingId"].get<std::string>() + "/albums/" + album;
  EXPECT_EQ(svc.get(crossed, other.token).status, 404);
  EXPECT_EQ(svc.get(crossed + "/photos", other.token).status, 404);
  EXPECT_EQ(svc.get(crossed + "/generate/jobs/" + job, other.token).status, 404);
}

}  // namespace
}  // namespace pelgo::service::testing
