#pragma once
// Faults injected on matching requests: answer a status, drop the connection after N bytes
// of the response body or of the request body, stall before handling, or hold the request
// at a named gate until the test releases it. A rule lets the first `skip` matching requests
// pass, then hits the next `times` of them, or, with a `rate`, that share of them, spread
// evenly (0.1: every tenth). Set through the test control interface only.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http/router.hpp"
#include "testing/holds.hpp"

namespace pelgo::service {

struct FaultRule {
  std::string method;  // empty: any
  std::string path;    // prefix of the request path
  std::optional<int> status;
  std::optional<std::uint64_t> drop_after_bytes;
  std::optional<std::uint64_t> drop_request_after_bytes;
  std::optional<std::int64_t> stall_ms;
  std::string hold;  // the gate's name; empty: none
  std::uint64_t skip = 0;
  int times = 1;      // hits before the rule goes; 0: until cleared
  double rate = 1.0;  // share of matching requests hit, 0 < rate <= 1
  std::uint64_t seen = 0;
};

class FaultControl {
 public:
  void add(FaultRule rule);
  // Removes every rule and lets every held request go.
  void clear();
  // Requests waiting at the hold `name` now; nothing for no such hold.
  std::optional<std::size_t> held(const std::string& name) const { return holds_.waiting(name); }
  // Removes the hold's rules and lets its requests go: how many went, nothing for no such hold.
  std::optional<std::size_t> release(const std::string& name);
  // The router's interceptor.
  Interception intercept(const httplib::Request& req, httplib::Response& res);

 private:
  std::optional<FaultRule> take(const httplib::Request& req);

  std::mutex mutex_;
  std::vector<FaultRule> rules_;
  Holds holds_;
};

}  // namespace pelgo::service
