/*
 * Wraps the C libraries for Ogg Vorbis so that destructors release their state. To write,
 * `encode_vorbis` feeds one Encoder in chunks: the constructor emits the header pages, `write` and
 * `finish` push audio through `drain`, and `append` gathers the pages in one string. An Encoder
 * serves a single stream, since `finish` ends it and moves the bytes out. To read, `read_vorbis`
 * opens the file through OpenFile and copies out length and comments, so its result does not point
 * into library memory.
 */
#include "galleries/music/vorbis_file.hpp"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pelgo::service::music {
namespace {

// The encoder's state, released in reverse order of its set-up.
class Encoder {
 public:
  Encoder(int rate, const std::map<std::string, std::string>& comments, int serial) {
    vorbis_info_init(&info_);
    // One channel at a variable bit rate. The info is cleared by hand on failure because a
    // constructor that throws does not run its own destructor.
    if (vorbis_encode_init_vbr(&info_, 1, rate, 0.2f) != 0) {
      vorbis_info_clear(&info_);
      throw std::runtime_error("the Vorbis encoder refused its settings");
    }
    vorbis_comment_init(&comment_);
    for (const auto& [key, value] : comments) vorbis_comment_add_tag(&comment_, key.c_str(), value.c_str());
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, serial);

    ogg_packet id, comment, codebooks;
    vorbis_analysis_headerout(&dsp_, &comment_, &id, &comment, &codebooks);
    // A decoder needs the three headers in this order before any audio: identification, comments,
    // codebooks.
    ogg_stream_packetin(&stream_, &id);
    ogg_stream_packetin(&stream_, &comment);
    ogg_stream_packetin(&stream_, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) append(page);  // audio starts on a fresh page
  }
  ~Encoder() {
    ogg_stream_clear(&stream_);
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  // The library structs point to one another, so a copy would refer to the original's state and
  // release it a second time.
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  void write(const float* samples, int n) {
    float** buffer = vorbis_analysis_buffer(&dsp_, n);
    // `buffer[0]` is the one mono channel, in memory the library owns; the call below tells it how
    // many samples were filled in.
    std::copy(samples, samples + n, buffer[0]);
    vorbis_analysis_wrote(&dsp_, n);
    drain();
  }
  std::string finish() {
    // A count of 0 marks the end of the input. The last packet then carries the end-of-stream
    // flag, which makes `drain` get the final, partly filled page as well.
    vorbis_analysis_wrote(&dsp_, 0);
    drain();
    return std::move(out_);
  }

 private:
  void drain() {
    ogg_packet packet;
    ogg_page page;
    // Stops when the library needs more samples for a block; the remainder stays buffered there
    // until the next `write` or `finish`.
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      // With no packet given, the result goes to the bitrate manager, which hands out the packets
      // below.
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) {
        ogg_stream_packetin(&stream_, &packet);
        while (ogg_stream_pageout(&stream_, &page) != 0) append(page);
      }
    }
  }
  void append(const ogg_page& page) {
    // Header and body lie in the stream's own memory, which later calls may reuse, so both are
    // copied at once.
    out_.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out_.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
  }

  vorbis_info info_;
  vorbis_comment comment_;
  vorbis_dsp_state dsp_;
  vorbis_block block_;
  ogg_stream_state stream_;
  std::string out_;
};

class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& path) { ok_ = ov_fopen(path.c_str(), &file_) == 0; }
  ~OpenFile() {
    // Only a successful open leaves something to clear; `ov_fopen` closes the file itself when it
    // fails.
    if (ok_) ov_clear(&file_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool ok() const { return ok_; }
  OggVorbis_File* get() { return &file_; }

 private:
  OggVorbis_File file_{};
  bool ok_ = false;
};

}  // namespace

std::string encode_vorbis(const std::vector<float>& samples, int rate,
                          const std::map<std::string, std::string>& comments, int serial) {
  Encoder encoder(rate, comments, serial);
  constexpr std::size_t kChunk = 4096;
  // 10000 samples go in as 4096, 4096 and 1808. An empty vector skips the loop and still yields
  // the headers.
  for (std::size_t at = 0; at < samples.size(); at += kChunk)
    encoder.write(samples.data() + at, static_cast<int>(std::min(kChunk, samples.size() - at)));
  return encoder.finish();
}

std::optional<VorbisInfo> read_vorbis(const std::filesystem::path& file) {
  OpenFile vf(file);
  if (!vf.ok()) return std::nullopt;
  // -1 asks for the whole file, so the lengths of chained streams are added up.
  double total = ov_time_total(vf.get(), -1);
  if (total < 0) return std::nullopt;  // not seekable: no length to report
  VorbisInfo info{total, {}};
  if (const vorbis_comment* vc = ov_comment(vf.get(), -1)) {
    for (int i = 0; i < vc->comments; ++i) {
      // Entries carry their own length, so it is used instead of a terminator. `Artist=A=B` splits
      // at the first equals sign into ARTIST and `A=B`.
      std::string entry(vc->user_comments[i], static_cast<std::size_t>(vc->comment_lengths[i]));
      auto eq = entry.find('=');
      if (eq == std::string::npos) continue;
      std::string key = entry.substr(0, eq);
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
      info.comments.emplace(key, entry.substr(eq + 1));  // the first value of a field wins
    }
  }
  return info;
}

}  // namespace pelgo::service::music
