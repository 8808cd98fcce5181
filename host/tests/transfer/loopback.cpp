#include "transfer/loopback.hpp"

#include <chrono>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelgo::testing {

LoopbackServer::LoopbackServer() {
  // One request per connection: a pooled keep-alive connection would hold stop() for seconds.
  server_.set_keep_alive_max_count(1);
}

LoopbackServer::~LoopbackServer() {
  server_.stop();
  // The thread is joinable only if start() ran, so a server that was set up but not started can be
  // destroyed too.
  if (thread_.joinable()) thread_.join();
}

void LoopbackServer::start() {
  // Binding comes before the thread starts, so url() has its port and a failed bind is reported to
  // the caller.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

RawListener::RawListener(Mode mode, std::size_t drop_after) : mode_(mode), drop_after_(drop_after) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which asks the system for a free one; getsockname then reads back which
  // one it gave.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 16) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(addr.sin_port);
  // Started last, once the socket and port are in place for serve() to use.
  thread_ = std::thread([this] { serve(); });
}

RawListener::~RawListener() {
  stop_ = true;
  // After the join nobody else touches open_, so it can be closed without a lock.
  thread_.join();
  for (int c : open_) ::close(c);
  ::close(fd_);
}

std::string RawListener::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawListener::serve() {
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    // Waking every 50 ms lets the loop notice stop_ while no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) continue;
    if (mode_ == Mode::kSilent) {
      open_.push_back(c);  // held open, never answered
      continue;
    }
    std::size_t got = 0;
    char buf[4096];
    while (got < drop_after_) {
      // A short request (a HEAD) that stops sending is dropped too.
      pollfd in{c, POLLIN, 0};
      if (::poll(&in, 1, 200) <= 0) break;
      // Asks for no more than is still wanted: with a limit of 5,000, a first read of 4,096 leaves
      // at most 904 for the next.
      ssize_t n = ::recv(c, buf, std::min(sizeof buf, drop_after_ - got), 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    // A reset rather than an orderly close: the peer sees the connection drop mid-request.
    linger l{1, 0};
    ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(c);
  }
}

std::shared_ptr<EventRecorder> EventRecorder::install() {
  auto recorder = std::make_shared<EventRecorder>();
  set_event_sink(recorder);
  return recorder;
}

EventRecorder::~EventRecorder() = default;

void EventRecorder::emit_to(const std::string&, const std::string& event, const nlohmann::json& payload) {
  broadcast(event, payload);
}

void EventRecorder::broadcast(const std::string& event, const nlohmann::json& payload) {
  RecordedEvent e{event, payload};
  // The hook runs before the lock is taken, so it may call events() itself; the event it was given
  // is not in that list yet.
  if (on_event) on_event(e);
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(e));
}

std::vector<RecordedEvent> EventRecorder::events() const {
  // The copy is made under the lock, so the caller can walk it while events still arrive.
  std::lock_guard lock(mutex_);
  return events_;
}

std::string pattern_bytes(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  // Unsigned arithmetic wraps, so a given seed yields the same bytes on each run. Seed 0 works
  // too, starting from x = 1.
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    // Takes the top byte, because the low bits of such a generator repeat after short periods.
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

}  // namespace pelgo::testing
