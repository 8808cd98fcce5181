/*
 * Builds GET requests that collect their body in memory and turns a finished one into a body or a
 * failure text. make_fetch() only prepares the request, leaving it to the caller to run it before
 * fetch_failure() judges it; fetch_bytes() does all three steps.
 */
#include "transfer/fetch.hpp"

#include "core/args.hpp"
#include "transfer/http_status.hpp"

namespace pelgo::transfer {

ClientSettings one_shot_client() {
  ClientSettings s;
  s.total_timeout = std::chrono::seconds(120);
  s.follow_redirects = true;
  return s;
}

std::unique_ptr<Exchange> make_fetch(const std::string& url, const ClientSettings& client) {
  auto exchange = std::make_unique<Exchange>(url, client);
  // A raw pointer, since the exchange holds the sink; it stays valid when the unique_ptr moves to
  // the caller.
  Exchange* self = exchange.get();
  exchange->set_sink([self](std::string_view chunk, std::string&) {
    if (!is_success(self->status())) return false;
    self->body().append(chunk);
    return true;
  });
  return exchange;
}

std::optional<std::string> fetch_failure(const Exchange& exchange, const std::string& url,
                                         const FetchWords& words) {
  const std::string quoted = " '" + url + "'";
  // Checked in the order a request proceeds: no answer, bad status, broken body, empty body.
  if (!exchange.head_received()) return std::string(words.failed) + quoted + ": " + exchange.error_text();
  if (!is_success(exchange.status()))
    return std::string(words.failed) + quoted + ": HTTP " + status_text(exchange.status());
  if (!exchange.ok()) return "Read body failed for" + quoted + ": " + exchange.error_text();
  if (exchange.body().empty()) return std::string(words.empty) + quoted;
  return std::nullopt;
}

std::string fetch_bytes(const std::string& url) {
  auto get = make_fetch(url, one_shot_client());
  get->perform();
  if (auto failure = fetch_failure(*get, url, kRequestWords)) throw CommandError(*failure);
  return std::move(get->body());
}

}  // namespace pelgo::transfer
