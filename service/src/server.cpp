#include "pelgo_service/server.hpp"

#include <httplib.h>

#include <stdexcept>
#include <thread>

namespace pelgo::service {

struct Server::Impl {
  Options options;
  httplib::Server http;
  std::thread thread;
  int port = 0;
};

Server::Server(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

Server::~Server() { stop(); }

void Server::start() {
  auto& s = *impl_;
  s.http.Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ok":true})", "application/json");
  });
  s.port = s.options.port == 0 ? s.http.bind_to_any_port(s.options.bind_address)
                               : (s.http.bind_to_port(s.options.bind_address, s.options.port) ? s.options.port : -1);
  if (s.port <= 0) throw std::runtime_error("cannot listen on " + s.options.bind_address);
  s.thread = std::thread([&s] { s.http.listen_after_bind(); });
}

void Server::stop() {
  if (!impl_) return;
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int Server::port() const { return impl_->port; }

std::string Server::base_url() const { return "http://" + impl_->options.bind_address + ":" + std::to_string(impl_->port); }

}  // namespace pelgo::service
