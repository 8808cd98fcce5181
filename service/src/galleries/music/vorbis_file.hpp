#pragma once
// Ogg Vorbis in and out: encoding mono PCM with its comments (libvorbisenc), and reading a
// file's length and comments back (libvorbisfile).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelgo::service::music {

struct VorbisInfo {
  double duration_seconds = 0;
  std::map<std::string, std::string> comments;  // upper-cased field name → first value
};

// The whole Ogg Vorbis stream for `samples` (mono, -1..1) at `rate`; `serial` names the
// logical stream, so the same input always gives the same bytes.
std::string encode_vorbis(const std::vector<float>& samples, int rate,
                          const std::map<std::string, std::string>& comments, int serial);

// Nothing when the file is not a readable Ogg Vorbis stream.
std::optional<VorbisInfo> read_vorbis(const std::filesystem::path& file);

}  // namespace pelgo::service::music
