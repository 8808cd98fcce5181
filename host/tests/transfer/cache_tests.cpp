// Media caches: cache key names, reuse, refetching, URL checks, failures.
#include <gtest/gtest.h>

#include <atomic>

#include "core/args.hpp"
#include "base/testing/temp_dir.hpp"
#include "transfer/cache_key.hpp"
#include "transfer/loopback.hpp"
#include "transfer/media_cache.hpp"

namespace pelgo::transfer {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackServer;
using testing::TempDir;

// The hash becomes the name of the cached file. If it changed, files already in a cache would no
// longer be found and would be fetched again. The result is 16 hexadecimal digits, with leading
// zeros kept if there are any.
TEST(TransferCacheKey, SipHash13WithZeroKeysAndTheStringTerminator) {
  // Reference values from an independent SipHash-1-3 implementation.
  const std::pair<const char*, const char*> cases[] = {
      {"", "30406ea523c53def"},         {"a", "719b50b9a4f0e9f3"},
      {"abc", "ef09e0f4895a251d"},      {"hello world", "7161eb5598bec7cf"},
      {"12345678", "40cc4e544a5af2cd"}, {"photo-album/key/xyz.jpg", "62a7e452712a99a7"},
  };
  for (auto [key, hash] : cases) EXPECT_EQ(cache_key_hash(key), hash) << key;
}

// A local server counts the requests for its images and media, which is how the tests tell a
// cached file from a fetched one.
class TransferCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The number in the address sets both length and content: image 5 has 20,005 bytes. A file
    // stored under the wrong name would therefore be noticed. Number 13 is the one that always
    // fails, with a 404.
    server.http().Get(R"(/img/(\d+)\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      int n = std::stoi(req.matches[1]);
      if (n == 13) {
        res.status = 404;
        return;
      }
      res.set_content(testing::pattern_bytes(20'000 + n, n), "image/jpeg");
    });
    // This route succeeds with status 200 but sends no body.
    server.http().Get("/empty.jpg", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = 200;
    });
    server.http().Get(R"(/media/.*)", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content("ID3-audio", "audio/mpeg");
    });
    server.start();
  }
  // The cache key "album-1/2" decides the file name, while the storage key "key-2" is handed back
  // in the result so that the caller can match it to the item.
  CacheImageItem image(int n) {
    return {server.url("/img/" + std::to_string(n) + ".jpg"), "album-1/" + std::to_string(n),
            "key-" + std::to_string(n)};
  }
  // Works out the expected path independently of the result: the file name is the hash of the
  // cache key, not of the address.
  fs::path album_path(const std::string& cache_key) {
    return dir / "album_images" / (cache_key_hash(cache_key) + ".jpg");
  }

  // The handlers run on the server's threads, so the counter must be atomic. It is declared before
  // the server and so outlives it, because members are destroyed in reverse order.
  std::atomic<int> requests{0};
  TempDir dir;
  LoopbackServer server;
};

TEST_F(TransferCacheTest, SecondCallReusesEveryFile) {
  std::vector<CacheImageItem> items{image(1), image(2), image(3)};
  auto first = cache_album_images(dir.path(), items);
  ASSERT_EQ(first.size(), 3u);
  for (const auto& r : first) {
    EXPECT_FALSE(r.reused);
    // substr(4) skips "key-", so "key-2" gives 2. Each result is checked by its own number, and
    // the test does not depend on the order in which results come back.
    int n = std::stoi(r.storage_key.substr(4));
    EXPECT_EQ(r.path, album_path("album-1/" + std::to_string(n)).string());
    EXPECT_TRUE(testing::read_file(r.path) == testing::pattern_bytes(20'000 + n, n));
  }
  EXPECT_EQ(requests, 3);
  auto second = cache_album_images(dir.path(), items);
  // The count stays at 3, so reuse is decided from the folder alone, without asking the server
  // whether an image has changed.
  EXPECT_EQ(requests, 3);
  ASSERT_EQ(second.size(), 3u);
  for (const auto& r : second) EXPECT_TRUE(r.reused);
  // Only cached files are in the folder: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "album_images"), fs::directory_iterator()), 3);
}

TEST_F(TransferCacheTest, EmptyCachedFileIsFetchedAgain) {
  // A file of zero bytes is put where the cached image belongs. Its presence alone must not count
  // as a hit.
  testing::write_file(album_path("album-1/5"), "");
  auto r = cache_album_images(dir.path(), {image(5)});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].reused);
  EXPECT_EQ(fs::file_size(r[0].path), 20'005u);
}

TEST_F(TransferCacheTest, OneFailingItemAmongTwentyFailsTheCallButKeepsTheOthers) {
  std::vector<CacheImageItem> items;
  for (int n = 1; n <= 20; ++n) items.push_back(image(n));
  try {
    cache_album_images(dir.path(), items);
    FAIL();
  } catch (const CommandError& e) {
    // One failure makes the whole call throw, so the caller gets no list even though the other 19
    // files are on disk.
    EXPECT_EQ(std::string(e.what()),
              "Download failed for '" + server.url("/img/13.jpg") + "': HTTP 404 Not Found");
  }
  for (int n = 1; n <= 20; ++n)
    EXPECT_EQ(fs::exists(album_path("album-1/" + std::to_string(n))), n != 13) << n;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "album_images"), fs::directory_iterator()), 19);
  // The next call fetches only the missing one (and fails on it again).
  requests = 0;
  EXPECT_THROW(cache_album_images(dir.path(), items), CommandError);
  // The 19 stored images are reused, which leaves image 13 as the single request. The failure
  // itself is not remembered.
  EXPECT_EQ(requests, 1);
}

TEST_F(TransferCacheTest, EmptyBodyIsAFailure) {
  const std::string url = server.url("/empty.jpg");
  try {
    cache_album_images(dir.path(), {{url, "k", "s"}});
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()), "Download empty for '" + url + "'");
  }
  // Nothing may be stored for the failed item.
  EXPECT_FALSE(fs::exists(album_path("k")));
}

TEST_F(TransferCacheTest, CacheFolderThatCannotBeCreated) {
  // A plain file under the folder's name blocks its creation whatever rights the user has, so this
  // also works when the tests run as root.
  testing::write_file(dir / "blocked" / "album_images", "a file where the folder belongs");
  testing::write_file(dir / "blocked" / "gallery_music_preview", "a file where the folder belongs");
  try {
    cache_album_images(dir / "blocked", {image(1)});
    FAIL();
  } catch (const CommandError& e) {
    // Only the start is compared, because the rest of the message gives the cause and may vary by
    // system.
    EXPECT_TRUE(std::string(e.what()).starts_with("Failed to create album cache: ")) << e.what();
  }
  try {
    cache_remote_media(dir / "blocked", server.url("/media/a.mp3"));
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Failed to create music preview cache: ")) << e.what();
  }
}

TEST(TransferMediaCache, UrlCheckTable) {
  EXPECT_EQ(checked_preview_url("  https://x.test/a.mp3 \n"), "https://x.test/a.mp3");
  EXPECT_EQ(checked_preview_url("http://x.test/a"), "http://x.test/a");
  const std::pair<const char*, const char*> failures[] = {
      {"", "URL is required"},
      {"   \t ", "URL is required"},
      {"ftp://x.test/a.mp3", "Preview URL must be http or https"},
      {"HTTPS://x.test/a.mp3", "Preview URL must be http or https"},
      {"file:///etc/passwd", "Preview URL must be http or https"},
  };
  for (auto [url, message] : failures) {
    try {
      checked_preview_url(url);
      ADD_FAILURE() << url;
    } catch (const CommandError& e) {
      EXPECT_EQ(std::string(e.what()), message) << url;
    }
  }
}

TEST(TransferMediaCache, MediaExtensionTable) {
  // The ending is taken from the last part of the path, after the query and fragment are cut off,
  // and is put in lower case: "track.MP3?sig=abc#t=10" becomes "track.MP3" and then "mp3". A dot
  // in a folder name, a query or a fragment does not count. A missing ending, or one that is not
  // recognised such as "flac", gives "mp4".
  const std::pair<const char*, const char*> cases[] = {
      {"https://x.test/music/track.MP3?sig=abc#t=10", "mp3"},
      {"https://x.test/music/track", "mp4"},
      {"https://x.test/a.m4a", "m4a"},
      {"https://x.test/a.OGG", "ogg"},
      {"https://x.test/a.wav", "wav"},
      {"https://x.test/a.aac", "aac"},
      {"https://x.test/a.webm", "webm"},
      {"https://x.test/a.flac", "mp4"},
      {"https://x.test/dir.mp3/file", "mp4"},
      {"https://x.test/a?x=b.mp3", "mp4"},
      {"https://x.test/a#b.mp3", "mp4"},
      {"https://x.test\\win\\clip.wav", "wav"},
  };
  for (auto [url, ext] : cases) EXPECT_EQ(media_extension(url), ext) << url;
}

TEST_F(TransferCacheTest, RemoteMediaIsCachedOnceUnderItsExtension) {
  const std::string url = server.url("/media/track.MP3?sig=1#x");
  // The blanks are removed before hashing, so the padded address and the plain one share a cached
  // file. Query and fragment stay part of the hashed text, although they play no role in the
  // ending.
  fs::path first = cache_remote_media(dir.path(), "  " + url + "  ");
  EXPECT_EQ(first, dir / "gallery_music_preview" / (cache_key_hash(url) + ".mp3"));
  EXPECT_EQ(testing::read_file(first), "ID3-audio");
  EXPECT_EQ(cache_remote_media(dir.path(), url), first);
  // The cached file is already audio, so it is returned as it is. The three calls together cost
  // one request.
  EXPECT_EQ(extract_gallery_music_audio(dir.path(), url), first);
  EXPECT_EQ(requests, 1);
}

TEST_F(TransferCacheTest, VideoMusicUsesAnMp3SiblingOnlyWhenOneIsThere) {
  const std::string url = server.url("/media/clip.mp4");
  // Without an mp3 beside it, the video itself is the answer.
  fs::path video = extract_gallery_music_audio(dir.path(), url);
  EXPECT_EQ(video.extension(), ".mp4");
  fs::path sibling = video;
  // The sibling has the same hash as its name and differs only in the ending.
  sibling.replace_extension("mp3");
  testing::write_file(sibling, "");
  EXPECT_EQ(extract_gallery_music_audio(dir.path(), url), video);  // an empty sibling does not count
  testing::write_file(sibling, "converted");
  EXPECT_EQ(extract_gallery_music_audio(dir.path(), url), sibling);
  // The video was fetched once, and looking for the sibling caused no further request.
  EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace pelgo::transfer
