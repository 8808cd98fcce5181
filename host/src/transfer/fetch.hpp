#pragma once
// Whole-body GET requests for single images and media, limited to 120 s per request.
#include <optional>
#include <string>

#include "transfer/http_client.hpp"

namespace pelgo::transfer {

// A fresh client per call with the 120-second request limit.
ClientSettings one_shot_client();

// How a whole-body fetch is worded when it fails.
struct FetchWords {
  const char* failed;  // "{failed} '{url}': {error}" and "{failed} '{url}': HTTP {status}"
  const char* empty;   // "{empty} '{url}'"
};
inline constexpr FetchWords kRequestWords{"Request failed for", "Empty response for"};
inline constexpr FetchWords kDownloadWords{"Download failed for", "Download empty for"};

// Prepares a GET whose body is kept in memory; a non-2xx answer stops reading at once.
std::unique_ptr<Exchange> make_fetch(const std::string& url, const ClientSettings& client);
// After the request ended: the failure text, or nullopt when exchange.body() holds a non-empty body.
std::optional<std::string> fetch_failure(const Exchange& exchange, const std::string& url,
                                         const FetchWords& words);

// `fetch_http_bytes`: the body of `url`, or CommandError with the failure text.
std::string fetch_bytes(const std::string& url);

}  // namespace pelgo::transfer
