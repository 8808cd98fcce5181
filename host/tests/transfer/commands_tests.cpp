// The transfer commands through the registry: names, argument checks, result shapes.
#include <gtest/gtest.h>

#include "core/registry.hpp"
#include "base/testing/temp_dir.hpp"
#include "transfer/commands.hpp"
#include "transfer/loopback.hpp"

namespace pelgo::transfer {
namespace {

// Calls transfer commands by their registered names with JSON arguments and checks the Outcome
// that comes back. SetUp fills the registry anew for each test, and call() supplies the same third
// argument every time. Refused arguments show up as an outcome that is not ok, with the text in
// error(); accepted ones are compared as whole JSON values, so an extra or missing key fails too.
// The calls in ResultShapes depend on their order, because a cancellation made by one command is
// picked up by a later one.
class TransferCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { register_commands(registry); }
  Outcome call(const std::string& name, const Json& args) { return registry.call(name, args, {"main"}); }
  Registry registry;
  testing::TempDir dir;
};

TEST_F(TransferCommandsTest, AllTenAreRegistered) {
  for (const char* name : {"upload_file", "upload_file_part", "upload_video_tus", "upload_video_simple",
                           "download_files", "cancel_download", "fetch_http_bytes", "cache_album_images",
                           "cache_remote_media", "extract_gallery_music_audio"})
    EXPECT_TRUE(registry.has(name)) << name;
}

TEST_F(TransferCommandsTest, ArgumentsAreChecked) {
  // contentType is left out here; the accepted call in ResultShapes passes it.
  EXPECT_FALSE(
      call("upload_file", {{"url", "http://127.0.0.1:1/x"}, {"filePath", "/x"}, {"fileId", "f"}}).ok);
  // Only the offset is out of range. It has to be refused while still a signed number: turned into
  // an unsigned 64-bit value, -1 would be 18446744073709551615.
  EXPECT_FALSE(call("upload_file_part", {{"url", "u"},
                                         {"filePath", "/x"},
                                         {"fileId", "f"},
                                         {"contentType", "a/b"},
                                         {"offset", -1},
                                         {"length", 1}})
                   .ok);
  // The nested braces build an array holding one object whose url is a number instead of a string.
  Outcome bad_items =
      call("download_files", {{"jobId", "j"}, {"destDir", dir.path().string()}, {"items", {{{"url", 1}}}}});
  EXPECT_FALSE(bad_items.ok);
  EXPECT_NE(bad_items.error().find("url"), std::string::npos) << bad_items.error();
  Outcome bad_cache = call("cache_album_images", {{"items", "nope"}});
  EXPECT_FALSE(bad_cache.ok);
  // Two spaces count as no URL at all, so a blank value gets the same message as a missing one
  // would need.
  EXPECT_EQ(call("cache_remote_media", {{"url", "  "}}).error(), "URL is required");
  EXPECT_EQ(call("extract_gallery_music_audio", {{"url", "ftp://x/a.mp3"}}).error(),
            "Preview URL must be http or https");
}

TEST_F(TransferCommandsTest, ResultShapes) {
  testing::LoopbackServer server;
  server.http().Put("/put", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("ETag", "\"abc\"");
    res.status = 200;
  });
  server.http().Get("/img", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("\x01\xff", "image/png");
  });
  server.start();
  testing::write_file(dir / "a.bin", "abc");
  Outcome whole = call("upload_file", {{"url", server.url("/put")},
                                       {"filePath", (dir / "a.bin").string()},
                                       {"fileId", "f1"},
                                       {"contentType", "image/jpeg"}});
  ASSERT_TRUE(whole.ok) << whole.error();
  EXPECT_EQ(whole.value, (Json{{"file_id", "f1"}, {"success", true}, {"error", nullptr}}));
  // Offset 1 and length 2 select "bc", a range that stops exactly at the end of the three-byte
  // file.
  Outcome part = call("upload_file_part", {{"url", server.url("/put")},
                                           {"filePath", (dir / "a.bin").string()},
                                           {"fileId", "f2"},
                                           {"contentType", "image/jpeg"},
                                           {"offset", 1},
                                           {"length", 2}});
  // The server sends the entity tag in quotes and the result carries it without them. A whole-file
  // upload to the same route reports no etag key.
  EXPECT_EQ(part.value, (Json{{"file_id", "f2"}, {"success", true}, {"etag", "abc"}, {"error", nullptr}}));
  // Each body byte becomes a number from 0 to 255; read as a signed char, \xff would give -1.
  EXPECT_EQ(call("fetch_http_bytes", {{"url", server.url("/img")}}).value, Json::array({1, 255}));
  EXPECT_EQ(call("cancel_download", {{"jobId", "not-running"}}).value, nullptr);
  testing::EventScope events;
  Outcome job = call("download_files", {{"jobId", "not-running"},
                                        {"destDir", (dir / "out").string()},
                                        {"items", {{{"url", server.url("/img")}, {"file_name", "a.png"}}}}});
  // The id cancelled before the job started applies to it, and the job clears it.
  EXPECT_EQ(job.value, (Json{{"saved", 0}, {"failed", Json::array()}, {"cancelled", true}}));
}

}  // namespace
}  // namespace pelgo::transfer
