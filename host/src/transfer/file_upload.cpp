#include "transfer/file_upload.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "transfer/http_status.hpp"
#include "transfer/input_file.hpp"

namespace pelgo::transfer {
namespace {

// Reads of 64 KiB fill one curl upload buffer per system call; memory stays constant.
constexpr std::size_t kFileReadSize = 64 * 1024;

// Sends the request; a rejected header value fails like any other request error.
void send_put(Exchange& put, const PutRequest& request, std::uint64_t length, Exchange::Source source) {
  // Callers use the body only to word a failure, so that of a successful answer need not be kept.
  put.keep_success_body(false);
  put.set_upload(length, std::move(source));
  put.add_header("Content-Type: " + request.content_type);
  put.perform();
}

}  // namespace

const ClientSettings& upload_client() {
  // Built on first use and shared by later calls. If the initializer throws, the static stays
  // unset and the next call tries again.
  static const ClientSettings client = [] {
    try {
      ClientSettings s;
      s.connect_timeout = std::chrono::seconds(30);
      s.read_timeout = std::chrono::seconds(120);
      s.idle_connection_limit = std::chrono::seconds(90);
      s.pool = std::make_shared<ConnectionPool>();
      return s;
    } catch (const std::exception&) {
      throw std::runtime_error("failed to build upload HTTP client");
    }
  }();
  return client;
}

UploadResult upload_file(const ClientSettings& client, const PutRequest& request) {
  const std::string path = request.file.string();
  std::fprintf(stderr, "[upload_file] file_path=%s, file_id=%s, content_type=%s\n", path.c_str(),
               request.file_id.c_str(), request.content_type.c_str());
  InputFile file(request.file);
  const std::uint64_t length = file.size();

  std::string error;
  Exchange put(request.url, client);
  if (!is_valid_header_value(request.content_type)) {
    error = "invalid Content-Type header value";
  } else {
    std::uint64_t remaining = length;
    send_put(put, request, length,
             [&](char* buf, std::size_t size, std::string& err) -> std::optional<std::size_t> {
               // Curl's buffer is filled with small reads, so memory stays constant whatever the file size.
               std::size_t filled = 0;
               while (filled < size && remaining > 0) {
                 std::size_t want = static_cast<std::size_t>(
                     std::min<std::uint64_t>({kFileReadSize, size - filled, remaining}));
                 auto got = file.read_some(buf + filled, want, err);
                 if (!got) return std::nullopt;
                 if (*got == 0) {
                   err = "'" + path + "' ended " + std::to_string(remaining) +
                         " bytes short of its declared length";
                   return std::nullopt;
                 }
                 filled += *got;
                 remaining -= *got;
               }
               // Bytes past the declared length mean the file grew while it was sent: stop before the
               // last chunk goes out, so the storage never completes a cut-short object.
               if (remaining == 0) {
                 char extra = 0;
                 auto more = file.read_some(&extra, 1, err);
                 if (!more) return std::nullopt;
                 if (*more != 0) {
                   err = "'" + path + "' grew past its declared length of " + std::to_string(length) +
                         " bytes while it was sent";
                   return std::nullopt;
                 }
               }
               return filled;
             });
    if (!put.ok()) error = put.error_text();
  }
  if (!error.empty()) {
    std::fprintf(stderr, "[upload_file] Request ERROR for '%s': %s\n", path.c_str(), error.c_str());
    return UploadResult::failed(request.file_id, "Request failed: " + error);
  }
  if (is_success(put.status())) {
    std::fprintf(stderr, "[upload_file] Upload SUCCESS for '%s'\n", path.c_str());
    return UploadResult::ok(request.file_id);
  }
  std::fprintf(stderr, "[upload_file] Upload FAILED for '%s': HTTP %s - %s\n", path.c_str(),
               status_text(put.status()).c_str(), put.body().c_str());
  return UploadResult::failed(request.file_id, "HTTP " + status_and_body(put));
}

UploadResult upload_file_part(const ClientSettings& client, const PutRequest& request, std::uint64_t offset,
                              std::uint64_t length) {
  InputFile file(request.file);
  file.seek(offset);
  // A range past the end can never be read in full: refuse it before allocating the buffer.
  if (offset > file.size() || length > file.size() - offset)
    throw CommandError("Failed to read part from '" + request.file.string() + "': unexpected end of file");
  std::vector<char> part(static_cast<std::size_t>(length));
  file.read_exact(part.data(), part.size(), "Failed to read part from");

  if (!is_valid_header_value(request.content_type))
    return UploadResult::failed(request.file_id, "Request failed: invalid Content-Type header value");
  Exchange put(request.url, client);
  std::size_t sent = 0;
  send_put(put, request, length,
           [&](char* buf, std::size_t size, std::string&) -> std::optional<std::size_t> {
             std::size_t n = std::min(size, part.size() - sent);
             std::copy_n(part.data() + sent, n, buf);
             sent += n;
             return n;
           });
  if (!put.ok()) return UploadResult::failed(request.file_id, "Request failed: " + put.error_text());
  if (!is_success(put.status())) return UploadResult::failed(request.file_id, "HTTP " + status_and_body(put));
  UploadResult result = UploadResult::ok(request.file_id);
  result.etag = usable_etag(put.header("etag"));
  return result;
}

// Gives up on a header with any byte other than a tab or printable ASCII, then strips every quote
// from both ends. "abc" in quotes comes back as abc, and a value of quotes alone as an empty
// string, not nullopt.
std::optional<std::string> usable_etag(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  for (unsigned char c : *header)
    if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return std::nullopt;
  std::string_view v = *header;
  while (!v.empty() && v.front() == '"') v.remove_prefix(1);
  while (!v.empty() && v.back() == '"') v.remove_suffix(1);
  return std::string(v);
}

}  // namespace pelgo::transfer
