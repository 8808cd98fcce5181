/*
 * Sends a video file from disk to an upload URL, either in resumable chunks or as one form POST.
 * The chunked path asks the server where to resume, seeks there and sends one PATCH per chunk,
 * each naming the offset it starts at; the form path lets curl pull the file through a read
 * callback. Failed requests and refusing statuses come back as a failed UploadResult, while an
 * invalid content type is thrown as a CommandError.
 */
#include "transfer/video_upload.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/events.hpp"
#include "transfer/http_status.hpp"
#include "transfer/input_file.hpp"
#include "transfer/media_type.hpp"
#include "base/utf8.hpp"

namespace pelgo::transfer {
namespace {

constexpr const char* kTusVersionHeader = "Tus-Resumable: 1.0.0";
constexpr std::size_t kFileReadSize = 4096;

void report_progress(const std::string& file_id, std::uint64_t sent, std::uint64_t total) {
  try {
    events().broadcast("upload-progress",
                       {{"file_id", file_id}, {"bytes_sent", sent}, {"total_bytes", total}});
  } catch (const std::exception&) {
    // Progress is advisory; the upload goes on without it.
  }
}

std::uint64_t server_offset(const std::string& url, const ClientSettings& client) {
  Exchange head(url, client);
  head.set_method("HEAD");
  head.add_header(kTusVersionHeader);
  head.perform();
  // A failed request, an absent header and an unusable value all give 0, which starts the upload
  // from the beginning.
  if (!head.ok()) return 0;
  return parse_upload_offset(head.header("upload-offset")).value_or(0);
}

struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

}  // namespace

std::optional<std::uint64_t> parse_upload_offset(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string_view v = *header;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. With value 1844674407370955161, a next digit 5 gives
    // exactly UINT64_MAX and passes; a 6 lowers the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

UploadResult upload_video_tus(const VideoUpload& upload, std::uint64_t chunk_size) {
  InputFile file(upload.file);
  const std::uint64_t total = file.size();
  ClientSettings client;
  client.pool = std::make_shared<ConnectionPool>();

  std::uint64_t offset = server_offset(upload.url, client);
  // Nothing is left to send when the server already holds the whole file. An empty file ends here
  // too, without a PATCH or a progress event.
  if (offset >= total) return UploadResult::ok(upload.file_id);
  file.seek(offset);
  report_progress(upload.file_id, offset, total);

  std::vector<char> chunk;
  while (offset < total) {
    // The last chunk is whatever remains: 120,000,000 bytes at the default size go out as
    // 52,428,800, 52,428,800 and 15,142,400.
    std::size_t length = static_cast<std::size_t>(std::min(total - offset, chunk_size));
    chunk.resize(length);
    file.read_exact(chunk.data(), length, "Failed to read chunk from");

    Exchange patch(upload.url, client);
    patch.set_method("PATCH");
    patch.add_header(kTusVersionHeader);
    patch.add_header("Upload-Offset: " + std::to_string(offset));
    patch.add_header("Content-Type: application/offset+octet-stream");
    std::size_t sent = 0;
    // curl's buffer can be smaller than the chunk, so sent keeps the place between calls and n
    // drops to 0 at the end. The captured references stay valid because perform() runs within this
    // iteration.
    patch.set_upload(length, [&](char* buf, std::size_t size, std::string&) -> std::optional<std::size_t> {
      std::size_t n = std::min(size, length - sent);
      std::copy_n(chunk.data() + sent, n, buf);
      sent += n;
      return n;
    });
    patch.keep_success_body(false);
    patch.perform();
    const std::string at = " at offset " + std::to_string(offset);
    if (!patch.ok())
      return UploadResult::failed(upload.file_id, "Request failed" + at + ": " + patch.error_text());
    if (!is_success(patch.status()))
      return UploadResult::failed(
          upload.file_id, "HTTP " + status_text(patch.status()) + at + ": " + utf8::lossy(patch.body()));
    // Moves on only after a success status, so the error texts above name the start of the chunk
    // that failed.
    offset += length;
    report_progress(upload.file_id, offset, total);
  }
  return UploadResult::ok(upload.file_id);
}

std::string part_file_name(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  // A path ending in a separator has an empty last component and also falls back to "video".
  return !name.empty() && utf8::is_valid(name) ? name : "video";
}

UploadResult upload_video_simple(const VideoUpload& upload, const std::string& content_type) {
  InputFile file(upload.file);
  const std::uint64_t total = file.size();
  const std::string name = part_file_name(upload.file);
  if (auto why = media_type_error(content_type))
    throw CommandError("Invalid content type '" + content_type + "': " + *why);

  ClientSettings client;
  Exchange post(upload.url, client);
  std::unique_ptr<curl_mime, MimeDeleter> form(curl_mime_init(post.handle()));
  curl_mimepart* part = curl_mime_addpart(form.get());
  curl_mime_name(part, "file");
  curl_mime_filename(part, name.c_str());
  curl_mime_type(part, content_type.c_str());
  // curl calls read during perform(), so the reader, the file and the form must all stay alive
  // until it returns.
  struct Reader {
    InputFile* file;
    std::uint64_t remaining;
    static std::size_t read(char* buf, std::size_t size, std::size_t n, void* self_ptr) {
      auto& self = *static_cast<Reader*>(self_ptr);
      std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>({size * n, kFileReadSize, self.remaining}));
      std::string error;
      auto got = self.file->read_some(buf, want, error);
      // Zero bytes while some are still owed means the file ended early; aborting keeps a short
      // body from passing as complete. Once remaining is 0, want is 0 too and the zero returned is
      // the normal end.
      if (!got || (*got == 0 && want > 0)) return CURL_READFUNC_ABORT;
      self.remaining -= *got;
      return *got;
    }
  } reader{&file, total};
  curl_mime_data_cb(part, static_cast<curl_off_t>(total), &Reader::read, nullptr, nullptr, &reader);
  curl_easy_setopt(post.handle(), CURLOPT_MIMEPOST, form.get());
  post.keep_success_body(false);
  post.perform();
  if (!post.ok()) return UploadResult::failed(upload.file_id, "Request failed: " + post.error_text());
  if (!is_success(post.status()))
    return UploadResult::failed(upload.file_id, "HTTP " + status_and_body(post));
  return UploadResult::ok(upload.file_id);
}

}  // namespace pelgo::transfer
