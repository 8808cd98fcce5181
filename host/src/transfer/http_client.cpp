#include "transfer/http_client.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "transfer/http_status.hpp"

namespace pelgo::transfer {
namespace {

// Pools and exchanges may be created on several threads, so whichever comes first initialises
// libcurl and the others wait for it.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view trim_blanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

ConnectionPool::ConnectionPool() {
  global_init();
  share_ = curl_share_init();
  if (!share_) throw std::runtime_error("cannot create a connection pool");
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &ConnectionPool::lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ConnectionPool::unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

// Runs while locks_ still exists, because libcurl calls the lock callbacks during the cleanup too.
ConnectionPool::~ConnectionPool() { curl_share_cleanup(share_); }

// One mutex guards each kind of shared data. The access mode is ignored, so shared access locks
// exclusively as well; unlock() is not told the mode and could not tell the two apart.
void ConnectionPool::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<ConnectionPool*>(self)->locks_[data].lock();
}

void ConnectionPool::unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<ConnectionPool*>(self)->locks_[data].unlock();
}

Exchange::Exchange(const std::string& url, const ClientSettings& client)
    : pool_(client.pool), read_timeout_(client.read_timeout) {
  global_init();
  easy_.reset(curl_easy_init());
  if (!easy_) throw std::runtime_error("failed to create an HTTP request");
  CURL* h = easy_.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf_);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Exchange::on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Exchange::on_write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024);
  if (client.connect_timeout.count() > 0)
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(client.connect_timeout.count()));
  if (client.total_timeout.count() > 0)
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(client.total_timeout.count()));
  if (client.idle_connection_limit.count() > 0)
    curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, static_cast<long>(client.idle_connection_limit.count()));
  if (client.follow_redirects) {
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  }
  if (pool_) curl_easy_setopt(h, CURLOPT_SHARE, pool_->handle());
  if (read_timeout_.count() > 0) {
    // libcurl leaves the progress callback off by default, and without it the read time-out would
    // not be checked.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Exchange::on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  }
  // Bodies go out at once; waiting for "100 Continue" only costs a round trip.
  add_header("Expect:");
}

void Exchange::add_header(const std::string& line) {
  curl_slist* next = curl_slist_append(headers_.get(), line.c_str());
  if (!next) throw std::bad_alloc();
  // The list keeps its head: `next` is the same list, one item longer.
  static_cast<void>(headers_.release());
  headers_.reset(next);
  curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, headers_.get());
}

void Exchange::set_method(const char* method) {
  if (std::string_view(method) == "HEAD")
    curl_easy_setopt(easy_.get(), CURLOPT_NOBODY, 1L);
  else
    curl_easy_setopt(easy_.get(), CURLOPT_CUSTOMREQUEST, method);
}

void Exchange::set_upload(std::uint64_t length, Source source) {
  source_ = std::move(source);
  CURL* h = easy_.get();
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length));
  curl_easy_setopt(h, CURLOPT_READFUNCTION, &Exchange::on_read);
  curl_easy_setopt(h, CURLOPT_READDATA, this);
}

void Exchange::perform() {
  start_clock();
  finished(curl_easy_perform(easy_.get()));
}

void Exchange::finished(CURLcode code) { code_ = code; }

std::string Exchange::error_text() const {
  if (code_ == CURLE_OK) return {};
  // For a stop made by a callback libcurl reports only a generic abort or write error, so the
  // recorded reason comes first.
  if (!own_error_.empty()) return own_error_;
  if (errbuf_[0]) return errbuf_;
  return curl_easy_strerror(code_);
}

std::optional<std::string> Exchange::header(std::string_view lower_name) const {
  for (const auto& [name, value] : response_headers_)
    if (name == lower_name) return value;
  return std::nullopt;
}

void Exchange::start_clock() {
  if (read_timeout_.count() > 0) deadline_ = std::chrono::steady_clock::now() + read_timeout_;
}

std::size_t Exchange::on_header(char* data, std::size_t size, std::size_t n, void* self_ptr) {
  auto& self = *static_cast<Exchange*>(self_ptr);
  std::string_view line(data, size * n);
  if (line.starts_with("HTTP/")) {
    // A new response (after an interim answer or a redirect) replaces the previous head.
    self.response_headers_.clear();
    self.head_done_ = false;
    std::size_t sp = line.find(' ');
    self.status_ = sp == std::string_view::npos
                       ? 0
                       : std::strtol(std::string(line.substr(sp + 1, 3)).c_str(), nullptr, 10);
    return size * n;
  }
  if (trim_blanks(line).empty()) {
    if (self.status_ >= 200) {
      self.head_done_ = true;
      self.start_clock();
    }
    return size * n;
  }
  std::size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    self.response_headers_.emplace_back(std::move(name), std::string(trim_blanks(line.substr(colon + 1))));
  }
  return size * n;
}

std::size_t Exchange::on_write(char* data, std::size_t size, std::size_t n, void* self_ptr) {
  auto& self = *static_cast<Exchange*>(self_ptr);
  std::size_t len = size * n;
  self.start_clock();
  // Returning less than the chunk's length makes libcurl fail the transfer, which is how a sink
  // stops it.
  if (self.sink_) return self.sink_(std::string_view(data, len), self.own_error_) ? len : 0;
  // Bodies of other statuses are kept even when success bodies are dropped, since failure texts
  // quote them.
  if (self.keep_success_body_ || !is_success(self.status_)) self.body_.append(data, len);
  return len;
}

// Zero from the source ends the body, while nullopt aborts the transfer. Sending does not move the
// deadline, so a long upload counts against the read time-out.
std::size_t Exchange::on_read(char* buf, std::size_t size, std::size_t n, void* self_ptr) {
  auto& self = *static_cast<Exchange*>(self_ptr);
  auto got = self.source_(buf, size * n, self.own_error_);
  return got ? *got : CURL_READFUNC_ABORT;
}

int Exchange::on_progress(void* self_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& self = *static_cast<Exchange*>(self_ptr);
  if (std::chrono::steady_clock::now() < self.deadline_) return 0;
  self.own_error_ =
      "operation timed out: no response data for " + std::to_string(self.read_timeout_.count()) + " ms";
  return 1;
}

}  // namespace pelgo::transfer
