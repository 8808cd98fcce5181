#pragma once
// Disk caches of remote media under the application-data folder: full-size album photos and
// gallery music or media previews. A cached file is reused while it exists and is not empty.
#include <filesystem>
#include <string>
#include <vector>

namespace pelgo::transfer {

struct CacheImageItem {
  std::string url;
  std::string cache_key;
  std::string storage_key;
};

struct CachedImage {
  std::string storage_key;
  std::string path;
  bool reused = false;
};

inline constexpr std::size_t kCacheFetchesInFlight = 6;

// Caches every item (6 fetches at once) into `root`/album_images; results in finishing order.
// When an item fails, the call fails with the first failure's text; the other files stay cached.
std::vector<CachedImage> cache_album_images(const std::filesystem::path& root,
                                            const std::vector<CacheImageItem>& items);

// The trimmed address, or CommandError "URL is required" / "Preview URL must be http or https".
std::string checked_preview_url(const std::string& url);
// The extension a music preview is cached under: mp3, mp4, m4a, ogg, wav, aac or webm; else mp4.
std::string media_extension(const std::string& url);

// `cache_remote_media`: the path of the cached copy in `root`/gallery_music_preview.
std::filesystem::path cache_remote_media(const std::filesystem::path& root, const std::string& url);
// `extract_gallery_music_audio`: the cached file when it is audio, else a non-empty sibling
// ".mp3" next to it when there is one, else the cached file.
std::filesystem::path extract_gallery_music_audio(const std::filesystem::path& root, const std::string& url);

}  // namespace pelgo::transfer
