#pragma once
// The stand-in studio service: REST interface, sign-in pages, notification stream, presigned
// storage, tus endpoint and image host, on SQLite and a folder of objects.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pelgo::service {

struct Options {
  std::string bind_address = "127.0.0.1";
  int port = 0;                                    // 0: an ephemeral port
  std::filesystem::path data_dir;                  // database, objects and secrets live here
  bool test_control = false;                       // the /__test/ interface for tests
  bool demo = false;                               // fill a fresh data directory with a sample studio
  std::chrono::milliseconds sse_keepalive{15000};  // quiet time before a keep-alive comment
  std::int64_t access_token_ttl_seconds = 900;
  std::size_t worker_threads = 64;      // for ordinary requests; event streams run on threads of their own
  std::size_t streams_per_account = 4;  // open event streams one account may hold
  // Besides 127.0.0.1:PORT and localhost:PORT, the names clients may reach the service by
  // (the Host header, e.g. "studio.example.com" behind a proxy). Any other Host is refused.
  std::vector<std::string> public_hosts;
  // Set by a program that runs the service for itself: its sign-in pages then sign in only
  // when opened with this key, which only that program knows. Empty (a standalone service):
  // local accounts sign in with a password instead.
  std::string launch_key;
  // Storage ceilings (tests lower them). The object ceiling also bounds a tus Upload-Length.
  std::uint64_t max_part_bytes = 5ull << 30;
  std::uint64_t max_object_bytes = 50ull << 30;
  std::uint64_t min_free_disk_bytes = 256ull << 20;  // uploads answer 507 rather than fill the disk
  // Outbox e-mails go through this SMTP server (smtp://host:port; credentials may sit in the
  // URL) from `smtp_from`. Empty: messages are recorded only.
  std::string smtp_url;
  std::string smtp_from = "studio@pelgo.local";
  // Upload rows: lifetime of presigned storage and part addresses; files of at least the
  // threshold go multipart in parts of `multipart_part_size_bytes`; videos of at least the
  // tus threshold go through tus, smaller ones as one form.
  std::int64_t upload_address_seconds = 3600;
  std::uint64_t multipart_threshold_bytes = 100ull << 20;
  std::uint64_t multipart_part_size_bytes = 100ull << 20;
  std::uint64_t tus_threshold_bytes = 100ull << 20;
};

// A fresh random launch key.
std::string make_launch_key();

class Server {
 public:
  explicit Server(Options options);
  ~Server();  // stops and joins
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts serving on a background thread; throws std::runtime_error when it cannot.
  void start();
  void stop();
  int port() const;
  std::string base_url() const;  // "http://127.0.0.1:<port>"

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelgo::service
