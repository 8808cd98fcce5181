#pragma once
// One HTTP request on a libcurl easy handle, and the client settings requests share: time-outs
// and a connection pool. Requests speak http and https only, so an address from the page can
// never make the host read a local file or talk another protocol.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <curl/curl.h>

namespace pelgo::transfer {

// Idle connections kept by a pool, shared by every request made through it from any thread.
class ConnectionPool {
 public:
  ConnectionPool();
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;
  CURLSH* handle() const { return share_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);
  CURLSH* share_ = nullptr;
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};

// Settings of one client; a zero duration means no limit.
struct ClientSettings {
  std::chrono::milliseconds connect_timeout{0};
  // Longest silence: from the start of the request until the response head (sending included),
  // then anew for each read of the response body.
  std::chrono::milliseconds read_timeout{0};
  std::chrono::milliseconds total_timeout{0};
  std::chrono::seconds idle_connection_limit{0};
  bool follow_redirects = false;
  std::shared_ptr<ConnectionPool> pool;  // null: the request's own connections
};

class Exchange {
 public:
  // Fills `buf` with up to `size` body bytes and returns the count (0 at the end), or nullopt
  // after putting the reason into `error`.
  using Source = std::function<std::optional<std::size_t>(char* buf, std::size_t size, std::string& error)>;
  // Receives each chunk of the response body; returning false (with the reason in `error`)
  // stops the transfer.
  using Sink = std::function<bool(std::string_view chunk, std::string& error)>;

  Exchange(const std::string& url, const ClientSettings& client);
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  CURL* handle() const { return easy_.get(); }
  void add_header(const std::string& line);
  void set_method(const char* method);  // "HEAD", "PATCH", …; GET is the default
  // Sends a body of exactly `length` bytes pulled from `source` (PUT unless set_method says otherwise).
  void set_upload(std::uint64_t length, Source source);
  // Without a sink the body is kept in memory; keep_success_body(false) drops 2xx bodies unread.
  void set_sink(Sink sink) { sink_ = std::move(sink); }
  void keep_success_body(bool keep) { keep_success_body_ = keep; }

  // Runs the request on this thread.
  void perform();
  // Starts the read time-out clock; a multi handle's driver calls it when it adds the request.
  void start_clock();
  // Records how a transfer driven by a multi handle ended.
  void finished(CURLcode code);

  // True when the response was received in full.
  bool ok() const { return code_ == CURLE_OK; }
  // True once the final response head arrived (later failures are body read failures).
  bool head_received() const { return head_done_; }
  long status() const { return status_; }
  std::string error_text() const;
  // First value of a response header, its name given in lower case; surrounding blanks removed.
  std::optional<std::string> header(std::string_view lower_name) const;
  std::string& body() { return body_; }
  const std::string& body() const { return body_; }

 private:
  static std::size_t on_header(char* data, std::size_t size, std::size_t n, void* self);
  static std::size_t on_write(char* data, std::size_t size, std::size_t n, void* self);
  static std::size_t on_read(char* buf, std::size_t size, std::size_t n, void* self);
  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
  };
  struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  };
  std::unique_ptr<CURL, EasyDeleter> easy_;
  std::unique_ptr<curl_slist, ListDeleter> headers_;
  std::shared_ptr<ConnectionPool> pool_;  // outlives the handle's use of it
  char errbuf_[CURL_ERROR_SIZE] = {};
  std::string own_error_;
  CURLcode code_ = CURLE_OK;
  std::chrono::milliseconds read_timeout_{0};
  std::chrono::steady_clock::time_point deadline_{};
  long status_ = 0;
  bool head_done_ = false;
  std::vector<std::pair<std::string, std::string>> response_headers_;
  Source source_;
  Sink sink_;
  bool keep_success_body_ = true;
  std::string body_;
};

}  // namespace pelgo::transfer
