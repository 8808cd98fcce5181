/*
 * Runs a numbered list of HTTP requests through one curl multi handle on the calling thread, with
 * a cap on how many are attached at a time. run_transfers tops the handle up through the caller's
 * start, lets Multi step curl and report finished items through done, then refills the freed
 * places and sleeps until curl has work.
 */
#include "transfer/transfer_queue.hpp"

#include <map>
#include <memory>
#include <stdexcept>

namespace pelgo::transfer {
namespace {

// The multi handle and the requests in it; leaving scope detaches them all.
class Multi {
 public:
  Multi() : multi_(curl_multi_init()) {
    if (!multi_) throw std::runtime_error("failed to create a transfer queue");
  }
  ~Multi() {
    for (auto& [handle, item] : active_) curl_multi_remove_handle(multi_, handle);
    curl_multi_cleanup(multi_);
  }
  Multi(const Multi&) = delete;
  Multi& operator=(const Multi&) = delete;

  void add(Exchange* exchange, std::size_t index) {
    exchange->start_clock();
    if (curl_multi_add_handle(multi_, exchange->handle()) != CURLM_OK)
      throw std::runtime_error("failed to start a transfer");
    // Recorded only once curl has accepted the handle, so the destructor detaches only handles
    // that are attached.
    active_[exchange->handle()] = {exchange, index};
  }
  std::size_t running() const { return active_.size(); }

  // Lets curl work, then reports each finished item.
  void step(const std::function<void(std::size_t)>& done) {
    int still = 0;
    curl_multi_perform(multi_, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = active_.find(msg->easy_handle);
      if (it == active_.end()) continue;
      auto [exchange, index] = it->second;
      // The result is read before the handle is removed, because removal invalidates msg.
      exchange->finished(msg->data.result);
      curl_multi_remove_handle(multi_, msg->easy_handle);
      // Erased before done runs, so the callback may destroy the request; index is a copy and
      // outlives the entry.
      active_.erase(it);
      done(index);
    }
  }
  void wait() { curl_multi_poll(multi_, nullptr, 0, 1000, nullptr); }

 private:
  CURLM* multi_;
  std::map<CURL*, std::pair<Exchange*, std::size_t>> active_;
};

}  // namespace

void run_transfers(std::size_t count, std::size_t limit, const std::function<Exchange*(std::size_t)>& start,
                   const std::function<void(std::size_t)>& done) {
  Multi multi;
  std::size_t next = 0;
  auto fill = [&] {
    while (multi.running() < limit && next < count) {
      std::size_t index = next++;
      if (Exchange* exchange = start(index))
        multi.add(exchange, index);
      else
        done(index);
    }
  };
  fill();
  while (multi.running() > 0) {
    multi.step(done);
    fill();
    // Skipped when nothing runs, or the last item would be followed by up to a second of idle
    // polling.
    if (multi.running() > 0) multi.wait();
  }
}

}  // namespace pelgo::transfer
