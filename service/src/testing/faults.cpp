#include "testing/faults.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "http/request_pool.hpp"

namespace pelgo::service {
namespace {

// Replaces the response body with one that announces its full length but breaks off
// after `limit` bytes, so the client sees a connection that died mid-body.
void truncate_body(httplib::Response& res, std::uint64_t limit) {
  auto inner = std::move(res.content_provider_);
  const bool chunked = res.is_chunked_content_provider_;
  if (!inner) {
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    inner = [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
      return sink.write(body->data() + offset, std::min(length, body->size() - offset));
    };
    res.content_length_ = body->size();
  }
  auto sent = std::make_shared<std::uint64_t>(0);
  res.content_provider_ = [inner, sent, limit](std::size_t offset, std::size_t length,
                                               httplib::DataSink& outer) {
    if (*sent >= limit) return false;
    httplib::DataSink proxy;
    bool cut = false;
    proxy.write = [&](const char* data, std::size_t n) {
      std::size_t allowed = static_cast<std::size_t>(std::min<std::uint64_t>(n, limit - *sent));
      if (allowed > 0 && !outer.write(data, allowed)) return false;
      *sent += allowed;
      if (allowed < n) cut = true;
      return !cut;
    };
    proxy.done = [&] { outer.done(); };
    proxy.is_writable = [&] { return outer.is_writable(); };
    return inner(offset, length, proxy) && !cut;
  };
  res.is_chunked_content_provider_ = chunked;
}

// Reads `limit` bytes of the request body and stores nothing; the answer's head goes out
// and the connection closes before its body, so the client sees the transfer break off.
void drop_mid_request(const httplib::ContentReader& reader, httplib::Response& res, std::uint64_t limit) {
  std::uint64_t read = 0;
  reader([&](const char*, std::size_t n) {
    read += n;
    return read < limit;
  });
  res.status = 503;
  res.set_header("Connection", "close");
  res.set_content_provider(1, "text/plain",
                           [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

}  // namespace

void FaultControl::add(FaultRule rule) {
  if (!rule.hold.empty()) holds_.open(rule.hold);  // before a request can take the rule
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
}

void FaultControl::clear() {
  {
    std::lock_guard lock(mutex_);
    rules_.clear();
  }
  holds_.release_all();
}

std::optional<std::size_t> FaultControl::release(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(rules_, [&name](const FaultRule& r) { return r.hold == name; });
  }
  return holds_.release(name);
}

std::optional<FaultRule> FaultControl::take(const httplib::Request& req) {
  if (req.path.rfind("/__test/", 0) == 0)
    return std::nullopt;  // the control interface itself is never faulted
  std::lock_guard lock(mutex_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if ((!it->method.empty() && it->method != req.method) || req.path.rfind(it->path, 0) != 0) continue;
    if (++it->seen <= it->skip) continue;
    const std::uint64_t n = it->seen - it->skip;
    if (std::floor(static_cast<double>(n) * it->rate) == std::floor(static_cast<double>(n - 1) * it->rate))
      continue;
    FaultRule rule = *it;
    if (it->times > 0 && --it->times == 0) rules_.erase(it);
    return rule;
  }
  return std::nullopt;
}

Interception FaultControl::intercept(const httplib::Request& req, httplib::Response& res) {
  Interception out;
  auto rule = take(req);
  if (!rule) return out;
  if (rule->stall_ms) std::this_thread::sleep_for(std::chrono::milliseconds(*rule->stall_ms));
  if (!rule->hold.empty()) {
    // A held request must not take the place of one of the pool's workers: the test's own
    // requests, and the program's others, go on meanwhile.
    RequestPool::leave_current();
    holds_.wait(rule->hold);
  }
  if (rule->status) {
    reply_error(res, HttpError(*rule->status, "Injected fault"));
    out.answered = true;
  }
  if (rule->drop_request_after_bytes) {
    const std::uint64_t limit = *rule->drop_request_after_bytes;
    out.consume_body = [limit](const httplib::ContentReader& reader, httplib::Response& r) {
      drop_mid_request(reader, r, limit);
    };
  }
  if (rule->drop_after_bytes) {
    std::uint64_t limit = *rule->drop_after_bytes;
    out.finish = [limit](httplib::Response& r) { truncate_body(r, limit); };
  }
  return out;
}

}  // namespace pelgo::service
