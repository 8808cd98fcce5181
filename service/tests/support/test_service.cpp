/*
 * Starts a server in the test's own process, sends it HTTP requests through short-lived clients
 * and stops it on destruction. The JSON and GET helpers end in request(), which turns a missing
 * answer into a Reply with status 0. Accounts, clock jumps, notifications and signed addresses
 * come from the /__test/ routes, which is why test_control is switched on before the start.
 */
#include "support/test_service.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace pelgo::service::testing {

std::string Reply::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

TestService::TestService(std::optional<std::filesystem::path> data_dir, bool demo,
                         const std::function<void(Options&)>& configure) {
  // temp_ is set only when no directory was given, so a caller's directory is not owned here and
  // can serve a second TestService later.
  if (!data_dir) {
    temp_ = std::make_unique<TempDir>();
    data_dir = temp_->path();
  }
  data_dir_ = *data_dir;
  Options o;
  o.data_dir = data_dir_;
  o.test_control = true;
  o.demo = demo;
  o.sse_keepalive = std::chrono::milliseconds(100);
  // Runs after the defaults are set, so a test can override any of them, and before the server is
  // built from them.
  if (configure) configure(o);
  server_ = std::make_unique<Server>(o);
  server_->start();
}

TestService::~TestService() { server_->stop(); }

httplib::Client TestService::client() const {
  httplib::Client c("127.0.0.1", server_->port());
  c.set_read_timeout(30, 0);
  return c;
}

Reply TestService::request(const std::string& method, const std::string& path, const std::string& body,
                           const std::string& token, const std::string& content_type,
                           const httplib::Headers& extra_headers) {
  auto c = client();
  httplib::Headers headers = extra_headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  // Starts out as a failed result, which the branch for the method replaces.
  httplib::Result r(nullptr, httplib::Error::Unknown);
  if (method == "GET")
    r = c.Get(path, headers);
  else if (method == "DELETE")
    r = c.Delete(path, headers, body, content_type);
  else if (method == "POST")
    r = c.Post(path, headers, body, content_type);
  else if (method == "PUT")
    r = c.Put(path, headers, body, content_type);
  else if (method == "PATCH")
    r = c.Patch(path, headers, body, content_type);
  else if (method == "OPTIONS")
    r = c.Options(path, headers);
  else
    throw std::invalid_argument("unsupported method " + method);
  if (!r) return {};
  return {r->status, r->body, r->headers};
}

Session TestService::account(const std::string& name, const std::string& email) {
  auto r = json_request("POST", "/__test/accounts", {{"name", name}, {"email", email}});
  EXPECT_EQ(r.status, 201) << r.body;
  Json j = r.json();
  // A refused request leaves empty tokens behind the failed expectation, so later calls with this
  // session go out without authorization.
  return {j.value("token", ""), j.value("refresh_token", ""), j.value("user", Json())};
}

void TestService::advance_clock_ms(std::int64_t ms) {
  auto r = json_request("POST", "/__test/clock", {{"advanceMs", ms}});
  EXPECT_EQ(r.status, 200) << r.body;
}

Json TestService::raise_notification(const std::string& email, const Json& notification) {
  Json body = notification;
  body["email"] = email;
  auto r = json_request("POST", "/__test/notifications", body);
  EXPECT_EQ(r.status, 201) << r.body;
  return r.json();
}

std::string TestService::presign(const std::string& method, const std::string& key, std::int64_t expires_in) {
  auto r =
      json_request("POST", "/__test/presign", {{"method", method}, {"key", key}, {"expiresIn", expires_in}});
  EXPECT_EQ(r.status, 200) << r.body;
  // The answer is a path with its signature and no host, ready to be passed to get().
  return r.json().value("path", "");
}

}  // namespace pelgo::service::testing
