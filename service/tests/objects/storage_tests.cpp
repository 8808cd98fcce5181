// Presigned storage and the image host over real HTTP.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <fstream>

#include "demo/sample_photo.hpp"
#include "objects/object_store.hpp"
#include "objects/storage_errors.hpp"
#include "store/database.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Deterministic bytes of any length, produced piece by piece.
void fill_pattern(char* out, std::size_t n, std::size_t offset) {
  // The byte depends on its absolute position, offset + i, so the stream is the same however it is
  // cut into pieces: position 5 gets one value whether it is reached as 0 + 5 or 5 + 0. Position
  // 1, for example, gives 2654435761 >> 13 = 324027, whose low byte is 0xBB.
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(((offset + i) * 2654435761u) >> 13);
}

// Digests a stream piece by piece, so a large body need not be held in memory. Use one object per
// stream and feed it the bytes in order.
struct Md5 {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  Md5() { EVP_DigestInit_ex(ctx, EVP_md5(), nullptr); }
  ~Md5() { EVP_MD_CTX_free(ctx); }
  void update(const char* p, std::size_t n) { EVP_DigestUpdate(ctx, p, n); }
  // Finalises the context, so call it once, after the last update. Callers that need the text
  // again keep the returned string.
  std::string hex() {
    unsigned char d[16];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, d, &len);
    char out[33];
    // Each call writes two digits and a terminator, and the next call overwrites that terminator.
    // The last one, i = 15, fills positions 30 and 31 and ends at 32, the final place in the
    // buffer.
    for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", d[i]);
    return out;
  }
};

class StorageTest : public ::testing::Test {
 protected:
  Reply put_bytes(const std::string& path, const std::string& bytes, const std::string& type = "image/jpeg") {
    return svc.request("PUT", path, bytes, {}, type);
  }
  // The test framework builds a new fixture for each test, so stored objects and clock changes do
  // not carry over.
  TestService svc;
};

TEST_F(StorageTest, PresignedPutThenGetStreamsTheSameBytes) {
  // 64 MiB, or 67,108,864 bytes, sent and received in pieces.
  constexpr std::size_t size = 64u << 20;
  // The space in the key is deliberate: it has to survive being encoded in the address and decoded
  // again for both PUT and GET.
  std::string put_path = svc.presign("PUT", "studios/a/galleries/g1/DSC 0001.jpg");
  Md5 sent;
  auto c = svc.client();
  auto put = c.Put(
      put_path, size,
      [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // The client may ask for the whole remaining length at once. Capping the buffer at 1 MiB
        // is allowed because it calls again with a higher offset until the full size has been
        // written.
        std::vector<char> buf(std::min<std::size_t>(length, 1 << 20));
        fill_pattern(buf.data(), buf.size(), offset);
        // The digest is taken from the buffer that is sent, so it describes exactly the bytes on
        // the wire.
        sent.update(buf.data(), buf.size());
        return sink.write(buf.data(), buf.size());
      },
      "image/jpeg");
  ASSERT_TRUE(put);
  ASSERT_EQ(put->status, 200) << put->body;
  const std::string sent_md5 = sent.hex();
  EXPECT_EQ(put->get_header_value("ETag"), "\"" + sent_md5 + "\"");

  Md5 received;
  std::size_t got = 0;
  std::string length_header;
  auto get = c.Get(
      svc.presign("GET", "studios/a/galleries/g1/DSC 0001.jpg"),
      [&](const httplib::Response& res) {
        // The header callback runs before the first body byte, which makes it the place to note
        // the announced length. Returning true lets the transfer go on.
        length_header = res.get_header_value("Content-Length");
        return true;
      },
      [&](const char* data, std::size_t n) {
        received.update(data, n);
        got += n;
        return true;
      });
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(length_header, std::to_string(size));
  EXPECT_EQ(got, size);
  EXPECT_EQ(received.hex(), sent_md5);
}

TEST_F(StorageTest, ExpiredAndAlteredAddressesAnswer403WithXml) {
  std::string put = svc.presign("PUT", "k/photo.jpg", 60);
  // The object has to exist first, so that the refusals below cannot be confused with a missing
  // object.
  ASSERT_EQ(put_bytes(put, "abc").status, 200);
  std::string get = svc.presign("GET", "k/photo.jpg", 60);

  // Works on a copy and changes the first match. The text must be present: a failed find gives
  // npos, and replace then throws.
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  // Takes everything after the 10 characters of "Signature=", so the signature must be the last
  // parameter.
  std::string sig = get.substr(get.find("Signature=") + 10);
  // Cuts from after the 8 characters of "Expires=" to the first '&', which needs the expiry to be
  // the first parameter. From "Expires=1700&" it takes "1700".
  std::string expires = get.substr(get.find("Expires=") + 8, get.find('&') - get.find("Expires=") - 8);
  // Each altered address differs from a good one in a single respect: key, expiry, signature or
  // method. The zeroed signature keeps its length, so its value is what fails. The last address
  // has no query at all and gets a different code.
  struct Case {
    std::string method, path, code;
  } tampered[] = {
      {"GET", replace(get, "photo.jpg", "other.jpg"), "SignatureDoesNotMatch"},
      {"GET", replace(get, "Expires=" + expires, "Expires=" + std::to_string(std::stoll(expires) + 3600)),
       "SignatureDoesNotMatch"},
      {"GET", replace(get, sig, std::string(sig.size(), '0')), "SignatureDoesNotMatch"},
      {"GET", put, "SignatureDoesNotMatch"},  // a PUT address does not allow GET
      {"PUT", get, "SignatureDoesNotMatch"},
      {"GET", "/storage/k/photo.jpg", "AccessDenied"},
  };
  for (const auto& c : tampered) {
    auto r = svc.request(c.method, c.path, c.method == "PUT" ? "x" : "", {}, "image/jpeg");
    EXPECT_EQ(r.status, 403) << c.path;
    EXPECT_NE(r.body.find("<Code>" + c.code + "</Code>"), std::string::npos) << r.body;
    EXPECT_EQ(r.header("Content-Type"), "application/xml");
  }
  // The unaltered address still works, so the refusals came from the alterations. This has to run
  // before the clock moves.
  EXPECT_EQ(svc.get(get).status, 200);
  // One second past the 60 the addresses were signed for. Both are otherwise valid, so the message
  // must name the expiry.
  svc.advance_clock_ms(61'000);
  for (const auto& [method, path] : {std::pair{"GET", get}, std::pair{"PUT", put}}) {
    auto r = svc.request(method, path, std::string(method) == "PUT" ? "x" : "", {}, "image/jpeg");
    EXPECT_EQ(r.status, 403);
    EXPECT_NE(r.body.find("<Message>Request has expired</Message>"), std::string::npos) << r.body;
  }
}

TEST_F(StorageTest, KeysThatLeaveTheObjectsFolderAreRefused) {
  // These keys are stopped when an address is requested, before anything is signed: parent steps,
  // an empty part, a dot part, a trailing slash, a backslash and an encoded null.
  for (std::string key : {"../service.key", "a/../../service.key", "a//b", "./a", "a/", "bad\\name", "%00"}) {
    auto r = svc.json_request("POST", "/__test/presign", {{"method", "PUT"}, {"key", key}});
    EXPECT_EQ(r.status, 400) << key;
  }
  // Here the slashes are sent as %2F, so the parent steps appear once the path is decoded. Any 4xx
  // will do, since different routes may refuse in different ways; a 5xx would mean the path got
  // too far.
  for (std::string path :
       {"/storage/..%2Fservice.key", "/storage/a/..%2F..%2Fservice.key", "/..%2Fservice.key",
        "/cdn-cgi/image/width=10,format=auto/..%2F..%2Fservice.key"}) {
    auto r = svc.get(path);
    EXPECT_GE(r.status, 400) << path;
    EXPECT_LT(r.status, 500) << path;
    EXPECT_EQ(r.body.find(std::string(32, '\0')), std::string::npos);
  }
  // A well-formed key that was not stored is a plain 404, unlike the malformed ones above.
  EXPECT_EQ(svc.get(svc.presign("GET", "never/stored.jpg")).status, 404);
}

TEST_F(StorageTest, BodyCutShortLeavesNoObject) {
  std::string path = svc.presign("PUT", "cut/short.jpg");
  // A raw socket lets the announced length and the bytes sent disagree.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(svc.server().port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Announces 100,000 bytes and sends 1,000. Closing the sending side afterwards tells the server
  // that the other 99,000 will not come.
  std::string head = "PUT " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n" +
                     std::string(1000, 'x');
  ASSERT_EQ(::send(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ::shutdown(fd, SHUT_WR);
  char buf[512];
  // Reads until the server closes the connection, so that it has finished with the request before
  // the check below looks for the object.
  while (::recv(fd, buf, sizeof buf, 0) > 0) {
  }
  ::close(fd);
  EXPECT_EQ(svc.get(svc.presign("GET", "cut/short.jpg")).status, 404);
}

// Width and height of a JPEG from its first start-of-frame marker.
std::pair<int, int> jpeg_size(const std::string& jpeg) {
  // Starts after the two-byte start-of-image marker. The bound keeps the furthest read, i + 8,
  // inside the data.
  for (std::size_t i = 2; i + 9 < jpeg.size();) {
    // Goes through unsigned char, since a signed char would turn 0xFF into -1 and break both the
    // comparison and the shifts.
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(jpeg[k]); };
    if (at(i) != 0xFF) return {0, 0};
    unsigned marker = at(i + 1);
    // Height is stored before width, so the pairs are read in reverse, high byte first: 0x01 0x90
    // is 1 * 256 + 144 = 400.
    if (marker >= 0xC0 && marker <= 0xC3) return {at(i + 7) << 8 | at(i + 8), at(i + 5) << 8 | at(i + 6)};
    // A segment's length counts its own two bytes but not the marker's, hence the extra 2: a
    // length of 16 moves on by 18.
    i += 2 + (at(i + 2) << 8 | at(i + 3));
  }
  return {0, 0};
}

TEST_F(StorageTest, ImageHostResizesStoredImagesOnly) {
  std::string image = sample_photo_jpeg(1200, 800, 7);
  ASSERT_EQ(put_bytes(svc.presign("PUT", "studios/a/cover.jpg"), image).status, 200);
  ASSERT_EQ(put_bytes(svc.presign("PUT", "studios/a/notes.pdf"), "%PDF", "application/pdf").status, 200);
  // Starts like a JPEG but holds no picture. The upload is accepted as it stands; the failure
  // appears on resizing.
  ASSERT_EQ(put_bytes(svc.presign("PUT", "studios/a/broken.jpg"), "\xFF\xD8\xFF\xE0 not really").status, 200);

  auto plain = svc.get("/studios/a/cover.jpg");
  ASSERT_EQ(plain.status, 200);
  // Without resize options the stored bytes come back unchanged, and no signature is needed.
  EXPECT_EQ(plain.body, image);
  EXPECT_EQ(plain.header("Content-Type"), "image/jpeg");
  // The source may be named by this service's full address or by its bare key.
  for (std::string address : {svc.url() + "/studios/a/cover.jpg", std::string("studios/a/cover.jpg")}) {
    auto r = svc.get("/cdn-cgi/image/width=400,quality=80,format=auto/" + address);
    EXPECT_EQ(r.status, 200) << address;
    EXPECT_EQ(r.header("Content-Type"), "image/jpeg");
    // The height follows from the width: 400 * 800 / 1200 = 266.67, cut down to 266.
    EXPECT_EQ(jpeg_size(r.body), std::make_pair(400, 266)) << address;
  }
  // Never enlarged.
  EXPECT_EQ(jpeg_size(svc.get("/cdn-cgi/image/width=4000,quality=80,format=auto/studios/a/cover.jpg").body),
            std::make_pair(1200, 800));
  // 422 separates an image that exists but cannot be decoded from one that is missing, which is
  // 404.
  EXPECT_EQ(svc.get("/cdn-cgi/image/width=400,quality=80,format=auto/studios/a/broken.jpg").status, 422);

  // The 400 cases are a foreign host, values just out of range (width 0, quality 101), an
  // unsupported format, a missing width and an unknown option. A stored PDF gets the same 404 as a
  // missing key.
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/cdn-cgi/image/width=400,quality=80,format=auto/http://example.com/studios/a/cover.jpg", 400},
      {"/cdn-cgi/image/width=0,quality=80,format=auto/studios/a/cover.jpg", 400},
      {"/cdn-cgi/image/width=400,quality=101,format=auto/studios/a/cover.jpg", 400},
      {"/cdn-cgi/image/width=400,format=png/studios/a/cover.jpg", 400},
      {"/cdn-cgi/image/quality=80,format=auto/studios/a/cover.jpg", 400},
      {"/cdn-cgi/image/width=400,blur=3/studios/a/cover.jpg", 400},
      {"/cdn-cgi/image/width=400,format=auto/studios/a/missing.jpg", 404},
      {"/cdn-cgi/image/width=400,format=auto/studios/a/notes.pdf", 404},
      {"/studios/a/notes.pdf", 404},
      {"/studios/a/missing.jpg", 404},
  };
  for (const auto& c : cases) {
    auto r = svc.get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_TRUE(r.json().contains("error")) << c.path;
  }
}

// Whatever a client declares, only allow-listed types are answered as themselves; the rest
// is an opaque download, and every answer forbids sniffing and runs sandboxed.
TEST_F(StorageTest, StoredBytesNeverRunAsPagesOnThisOrigin) {
  // The same markup is stored under all the keys, so any difference in the answers comes from the
  // declared type and not from the content.
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'><script>alert(1)</script></svg>";
  // The extension does not decide: photo.jpg declared as text/html becomes an opaque download.
  // "IMAGE/JPEG; q=1" shows that letter case and parameters are dropped before the type is
  // compared.
  struct Case {
    std::string key, declared, served;
  } cases[] = {
      {"studios/a/evil.svg", "image/svg+xml", "application/octet-stream"},
      {"studios/a/evil.html", "text/html", "application/octet-stream"},
      {"studios/a/photo.jpg", "text/html; charset=utf-8", "application/octet-stream"},
      {"studios/a/app.js", "application/javascript", "application/octet-stream"},
      {"studios/a/IMG_1.CR3", "application/octet-stream", "application/octet-stream"},
      {"studios/a/cover.jpg", "IMAGE/JPEG; q=1", "image/jpeg"},
      {"studios/a/clip.mov", "video/quicktime", "video/quicktime"},
      {"studios/a/song.m4a", "audio/mp4", "audio/mp4"},
      {"studios/a/invoice.pdf", "application/pdf", "application/pdf"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(put_bytes(svc.presign("PUT", c.key), svg, c.declared).status, 200) << c.key;
    auto get = svc.get(svc.presign("GET", c.key));
    EXPECT_EQ(get.status, 200) << c.key;
    EXPECT_EQ(get.header("Content-Type"), c.served) << c.key;
    EXPECT_EQ(get.header("Content-Disposition"), c.served == "application/octet-stream" ? "attachment" : "")
        << c.key;
    EXPECT_EQ(get.header("X-Content-Type-Options"), "nosniff") << c.key;
    EXPECT_EQ(get.header("Content-Security-Policy"), "sandbox") << c.key;
  }
  // The image host serves only images; every one of its answers is sandboxed too.
  for (std::string path : {"/studios/a/evil.svg", "/studios/a/cover.jpg", "/studios/a/missing.jpg",
                           "/cdn-cgi/image/width=10,format=auto/studios/a/evil.svg"}) {
    auto r = svc.get(path);
    // cover.jpg was declared as image/jpeg, so it is served although its bytes are markup; nosniff
    // keeps a browser from treating it as anything else.
    EXPECT_EQ(r.status, path == "/studios/a/cover.jpg" ? 200 : 404) << path;
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff") << path;
    EXPECT_EQ(r.header("Content-Security-Policy"), "sandbox") << path;
  }
  auto refused = svc.get("/storage/studios/a/evil.svg");
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.header("X-Content-Type-Options"), "nosniff");
}

TEST_F(StorageTest, AKeyCanBeBothAnObjectAndAFolder) {
  // Each key is a prefix of the next, so a store that used keys directly as file paths would need
  // one name to be both a file and a folder.
  for (std::string key : {"studios/a/x", "studios/a/x/y.jpg", "studios/a/x/y.jpg/z.jpg"})
    ASSERT_EQ(put_bytes(svc.presign("PUT", key), "body of " + key).status, 200) << key;
  // Read back after the last write, so a later key that damaged an earlier one would be noticed.
  for (std::string key : {"studios/a/x", "studios/a/x/y.jpg", "studios/a/x/y.jpg/z.jpg"})
    EXPECT_EQ(svc.get(svc.presign("GET", key)).body, "body of " + key);
}

// A data directory written before objects had owners and digest-named files: its objects
// are served as before, owned by the account of their prefix.
TEST(StorageMigrationTest, EarlierDataDirectoriesKeepTheirObjects) {
  TempDir dir;
  {
    // The inner scope closes this database before the service opens the same file.
    Database db(dir.path() / "service.db");
    // The earlier table has no owner column. The queries at the end read owner_id, so opening the
    // service must have added it.
    db.migrate({"objects",
                {"CREATE TABLE objects (key TEXT PRIMARY KEY, size INTEGER NOT NULL, etag TEXT NOT NULL, "
                 "content_type TEXT NOT NULL, updated_at INTEGER NOT NULL)"}});
    for (std::string key : {"studios/u1/galleries/g/a.jpg", "bench/b.bin"}) {
      // The size of 3 matches the three bytes of "old" written below.
      db.exec("INSERT INTO objects VALUES (?, 3, 'etag', 'image/jpeg', 0)", {key});
      // The folders must be made first, because the output stream does not create them and would
      // fail without an error.
      std::filesystem::create_directories((dir.path() / "objects/data" / key).parent_path());
      std::ofstream(dir.path() / "objects/data" / key) << "old";
    }
  }
  {
    // Starting the service on this directory is what brings the old data up to date; no other step
    // is called.
    TestService svc(dir.path());
    for (std::string key : {"studios/u1/galleries/g/a.jpg", "bench/b.bin"}) {
      auto r = svc.get(svc.presign("GET", key));
      EXPECT_EQ(r.status, 200) << key;
      EXPECT_EQ(r.body, "old") << key;
    }
  }
  // Both objects were readable a moment ago, so their files have been moved out of the old folder
  // and not lost.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "objects/data"));
  Database db(dir.path() / "service.db");
  // The owner is taken from the key: "studios/u1/..." gives u1, while "bench/b.bin" has no studio
  // prefix and gets an empty owner.
  EXPECT_EQ(db.query_one("SELECT owner_id FROM objects WHERE key = 'studios/u1/galleries/g/a.jpg'")->text(0),
            "u1");
  EXPECT_EQ(db.query_one("SELECT owner_id FROM objects WHERE key = 'bench/b.bin'")->text(0), "");
}

TEST(ObjectOwnershipTest, AnotherAccountCannotOverwriteAnObject) {
  TempDir dir;
  Database db(dir.path() / "service.db");
  Clock clock;
  // Uses the store directly, without HTTP, so the owner can be passed as a plain argument. The
  // database and clock are declared earlier and therefore outlive it.
  ObjectStore store(dir.path() / "objects", db, clock);
  store.put("shared/k.jpg", "first", "image/jpeg", "ada");
  try {
    store.put("shared/k.jpg", "second", "image/jpeg", "bola");
    // Reached only if the second put did not throw, which would mean that the object had been
    // replaced.
    ADD_FAILURE() << "overwritten by another account";
  } catch (const StorageError& e) {
    EXPECT_EQ(e.status, 403);
  }
  // The owner may still overwrite. "third" has 5 bytes and the refused "second" has 6, so the size
  // also shows which write took effect.
  EXPECT_EQ(store.put("shared/k.jpg", "third", "image/jpeg", "ada").size, 5u);
  EXPECT_EQ(store.stat("shared/k.jpg")->size, 5u);
}

}  // namespace
}  // namespace pelgo::service::testing
