#include "transfer/media_cache.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "core/args.hpp"
#include "transfer/cache_key.hpp"
#include "transfer/fetch.hpp"
#include "transfer/transfer_queue.hpp"
#include "base/utf8.hpp"

namespace pelgo::transfer {
namespace {

namespace fs = std::filesystem;

std::string ascii_lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The extension in lower case without its dot: "song.MP3" gives "mp3", and a name without one
// gives an empty string.
std::string extension_of(const fs::path& p) {
  std::string ext = p.extension().string();
  return ascii_lower(ext.empty() ? ext : ext.substr(1));
}

// An empty file counts as missing and is fetched again. With regular_only false, anything else
// that exists under the name, such as a directory, counts as present.
bool non_empty_file(const fs::path& p, bool regular_only) {
  std::error_code ec;
  auto status = fs::status(p, ec);
  if (ec || !fs::exists(status) || (regular_only && !fs::is_regular_file(status))) return false;
  if (!fs::is_regular_file(status)) return true;  // something non-empty-ish is there; album cache reuses it
  // On an error file_size returns the largest value, which would pass the first test, so ec has to
  // be checked too.
  return fs::file_size(p, ec) > 0 && !ec;
}

fs::path make_cache_folder(const fs::path& folder, const char* failure) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw CommandError(std::string(failure) + ec.message());
  return folder;
}

// Writes through a sibling temporary file and a rename, so an interrupted write never leaves a
// partial file that later calls would take for a cached one.
std::optional<std::string> store(const fs::path& path, const std::string& body) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return "Failed to create cache dir: " + ec.message();
  const std::string failure = "Failed to write cache file '" + path.string() + "': ";
  fs::path temp = path;
  // The process id and this counter keep the temporary names of parallel writers apart, in one
  // process or several.
  static std::atomic<unsigned> counter{0};
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    // Closing flushes the last buffered bytes, so a full disk may show only now; the stream is
    // checked afterwards.
    out.close();
    if (!out) {
      int err = errno;
      fs::remove(temp, ec);
      return failure + std::system_category().message(err);
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return failure + ec.message();
  }
  return std::nullopt;
}

}  // namespace

// Items with the same cache key share one file. If both start before either is stored, both
// download it and the later rename replaces the earlier file.
std::vector<CachedImage> cache_album_images(const fs::path& root, const std::vector<CacheImageItem>& items) {
  const fs::path folder = make_cache_folder(root / "album_images", "Failed to create album cache: ");
  const ClientSettings client = one_shot_client();

  struct Slot {
    CachedImage result;
    std::unique_ptr<Exchange> fetch;
    std::optional<std::string> failure;
  };
  // Sized once and not resized, so references to slots and the Exchange pointers handed to the
  // queue stay valid.
  std::vector<Slot> slots(items.size());
  std::vector<CachedImage> done;
  std::optional<std::string> first_failure;
  run_transfers(
      items.size(), kCacheFetchesInFlight,
      [&](std::size_t i) -> Exchange* {
        Slot& slot = slots[i];
        const fs::path path = folder / (cache_key_hash(items[i].cache_key) + ".jpg");
        slot.result = {items[i].storage_key, path.string(), false};
        if (non_empty_file(path, false)) {
          slot.result.reused = true;
          // No request is needed, so the queue calls the done callback for this item at once and
          // takes up no transfer place.
          return nullptr;
        }
        slot.fetch = make_fetch(items[i].url, client);
        return slot.fetch.get();
      },
      [&](std::size_t i) {
        Slot& slot = slots[i];
        if (slot.fetch) {
          slot.failure = fetch_failure(*slot.fetch, items[i].url, kDownloadWords);
          if (!slot.failure) slot.failure = store(slot.result.path, slot.fetch->body());
          // Frees the body now instead of at the end of the batch; the queue has already detached
          // the handle when it calls back.
          slot.fetch.reset();
        }
        if (slot.failure && !first_failure) first_failure = slot.failure;
        if (!slot.failure) done.push_back(std::move(slot.result));
      });
  // Thrown only after the queue has run dry, so one failure does not stop the remaining items from
  // being cached.
  if (first_failure) throw CommandError(*first_failure);
  return done;
}

std::string checked_preview_url(const std::string& url) {
  std::string trimmed = utf8::trim(url);
  if (trimmed.empty()) throw CommandError("URL is required");
  if (!trimmed.starts_with("http://") && !trimmed.starts_with("https://"))
    throw CommandError("Preview URL must be http or https");
  return trimmed;
}

// Looks only at the last path segment, without query or fragment: "/a.b/Song.MP3?x=1#t" is cut to
// "Song.MP3" and gives "mp3", while "/a.b/clip" has no dot there and gives "mp4".
std::string media_extension(const std::string& url) {
  std::string_view rest = url;
  rest = rest.substr(0, rest.find('#'));
  rest = rest.substr(0, rest.find('?'));
  std::size_t slash = rest.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return "mp4";
  std::string ext = ascii_lower(std::string(last.substr(dot + 1)));
  for (const char* known : {"mp3", "mp4", "m4a", "ogg", "wav", "aac", "webm"})
    if (ext == known) return ext;
  return "mp4";
}

fs::path cache_remote_media(const fs::path& root, const std::string& url) {
  const std::string checked = checked_preview_url(url);
  const fs::path folder =
      make_cache_folder(root / "gallery_music_preview", "Failed to create music preview cache: ");
  const fs::path path = folder / (cache_key_hash(checked) + "." + media_extension(checked));
  if (non_empty_file(path, true)) return path;
  auto get = make_fetch(checked, one_shot_client());
  get->perform();
  if (auto failure = fetch_failure(*get, checked, kDownloadWords)) throw CommandError(*failure);
  if (auto failure = store(path, get->body())) throw CommandError(*failure);
  return path;
}

// Does no conversion itself. A cached "x.mp4" is answered with "x.mp3" if that file is there and
// not empty, otherwise with "x.mp4".
fs::path extract_gallery_music_audio(const fs::path& root, const std::string& url) {
  const fs::path cached = cache_remote_media(root, url);
  const std::string ext = extension_of(cached);
  for (const char* audio : {"mp3", "m4a", "aac", "wav", "ogg"})
    if (ext == audio) return cached;
  fs::path sibling = cached;
  sibling.replace_extension("mp3");
  return non_empty_file(sibling, true) ? sibling : cached;
}

}  // namespace pelgo::transfer
