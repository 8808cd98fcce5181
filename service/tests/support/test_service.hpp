#pragma once
// A running service on loopback in a temporary data directory, with test control on,
// and small helpers for JSON requests against it.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pelgo_service/server.hpp"
#include "base/testing/temp_dir.hpp"

namespace pelgo::service::testing {

using Json = nlohmann::json;

using pelgo::testing::TempDir;

struct Reply {
  int status = 0;  // 0: no answer (connection failed)
  std::string body;
  httplib::Headers headers;
  Json json() const { return Json::parse(body, nullptr, false); }
  std::string header(const std::string& name) const;
};

struct Session {
  std::string token;
  std::string refresh_token;
  Json user;
};

class TestService {
 public:
  // Starts a service on `data_dir`, or on a fresh temporary directory; `configure` may
  // change the options first.
  explicit TestService(std::optional<std::filesystem::path> data_dir = std::nullopt, bool demo = false,
                       const std::function<void(Options&)>& configure = {});
  ~TestService();

  Server& server() { return *server_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  std::string url() const { return server_->base_url(); }
  httplib::Client client() const;

  Reply request(const std::string& method, const std::string& path, const std::string& body = {},
                const std::string& token = {}, const std::string& content_type = "application/json",
                const httplib::Headers& extra_headers = {});
  Reply json_request(const std::string& method, const std::string& path, const Json& body,
                     const std::string& token = {}) {
    return request(method, path, body.dump(), token);
  }
  Reply get(const std::string& path, const std::string& token = {}) {
    return request("GET", path, {}, token);
  }

  // Through the test control interface.
  Session account(const std::string& name, const std::string& email);
  void advance_clock_ms(std::int64_t ms);
  Json raise_notification(const std::string& email, const Json& notification);
  std::string presign(const std::string& method, const std::string& key, std::int64_t expires_in = 900);

 private:
  std::unique_ptr<TempDir> temp_;
  std::filesystem::path data_dir_;
  std::unique_ptr<Server> server_;
};

}  // namespace pelgo::service::testing
