// OpenEXR: linear light, clamped to 0..1 and encoded with the sRGB curve.
//
// Read with the library's C core rather than its C++ classes: the core checks every header
// value against the file's size and takes our allocator, so a forged header can make it
// allocate only what the budget below allows, and a refusal is an error code, not a throw from
// deep inside. The budget is per decode and per thread (the core calls the allocator without
// context, and one decode runs on one thread).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <openexr.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

// Wavelet and zip compression can make flat areas tiny; photographs never come near this.
constexpr std::uint64_t kMaxPixelsPerByte = 4096;
// The core's own tables and one chunk's buffers (a chunk is at most 256 lines or one tile).
constexpr std::uint64_t kLibraryBudget = 96ull << 20;
// Tiles are decoded one at a time into float planes; writers use 64 to 512.
constexpr int kMaxSide = 16384, kMaxTileSide = 1024;

struct Allocation {
  std::uint64_t left = 0;
  std::string error;  // the core's last message, for the refusal text
};
thread_local Allocation* current = nullptr;

// Each block carries its size in front, so freeing gives it back to the budget.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* budget_alloc(std::size_t n) {
  if (!current || n > current->left) return nullptr;
  auto* base = static_cast<std::uint8_t*>(std::malloc(n + kHeader));
  if (!base) return nullptr;
  std::memcpy(base, &n, sizeof n);
  current->left -= n;
  return base + kHeader;
}

void budget_free(void* p) {
  if (!p) return;
  auto* base = static_cast<std::uint8_t*>(p) - kHeader;
  std::size_t n;
  std::memcpy(&n, base, sizeof n);
  if (current) current->left += n;
  std::free(base);
}

void keep_error(exr_const_context_t, exr_result_t, const char* msg) {
  if (current && msg && current->error.empty()) current->error = msg;
}

int64_t read_memory(exr_const_context_t, void* user, void* buffer, uint64_t size, uint64_t offset,
                    exr_stream_error_func_ptr_t) {
  const Bytes& data = *static_cast<const Bytes*>(user);
  if (offset >= data.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(size, data.size() - offset);
  std::memcpy(buffer, data.data() + offset, n);
  return int64_t(n);
}

int64_t memory_size(exr_const_context_t, void* user) {
  return int64_t(static_cast<const Bytes*>(user)->size());
}

// An open file in memory, with the allocation budget in force for its lifetime.
class ExrFile {
 public:
  explicit ExrFile(Bytes data) : data_(data), previous_(current) {
    alloc_.left = kLibraryBudget;
    current = &alloc_;
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = keep_error;
    init.alloc_fn = budget_alloc;
    init.free_fn = budget_free;
    init.user_data = &data_;
    init.read_fn = read_memory;
    init.size_fn = memory_size;
    init.max_image_width = init.max_image_height = kMaxSide;
    init.max_tile_width = init.max_tile_height = kMaxTileSide;
    init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
    if (exr_result_t rv = exr_start_read(&ctx_, "memory", &init); rv != EXR_ERR_SUCCESS) {
      const std::string why = reason(rv);
      exr_finish(&ctx_);
      current = previous_;
      throw MediaError("not a readable OpenEXR image: " + why);
    }
  }
  ~ExrFile() {
    exr_finish(&ctx_);
    current = previous_;
  }
  ExrFile(const ExrFile&) = delete;
  ExrFile& operator=(const ExrFile&) = delete;

  exr_context_t get() const { return ctx_; }

  void check(exr_result_t rv) const {
    if (rv != EXR_ERR_SUCCESS) throw MediaError("not a readable OpenEXR image: " + reason(rv));
  }

  // The part's data window, checked for a size we can hold.
  exr_attr_box2i_t window() const {
    exr_attr_box2i_t dw;
    check(exr_get_data_window(ctx_, 0, &dw));
    const std::int64_t w = std::int64_t(dw.max.x) - dw.min.x + 1, h = std::int64_t(dw.max.y) - dw.min.y + 1;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
      throw MediaError("corrupt OpenEXR image: empty, inverted or oversized data window");
    return dw;
  }

 private:
  std::string reason(exr_result_t rv) const {
    return alloc_.error.empty() ? exr_get_error_code_as_string(rv) : alloc_.error;
  }

  Bytes data_;
  Allocation alloc_;
  Allocation* previous_;
  exr_context_t ctx_ = nullptr;
};

ImageSize size_of(const exr_attr_box2i_t& dw) {
  return {std::uint32_t(std::int64_t(dw.max.x) - dw.min.x + 1),
          std::uint32_t(std::int64_t(dw.max.y) - dw.min.y + 1)};
}

std::uint8_t to_srgb8(float linear) {
  if (!(linear > 0.0f)) return 0;  // also NaN
  if (linear >= 1.0f) return 255;
  const float v = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
  return std::uint8_t(std::lround(v * 255.0f));
}

std::uint8_t alpha8(float a) {
  return !(a > 0.0f) ? 0 : a >= 1.0f ? 255 : std::uint8_t(std::lround(a * 255.0f));
}

// Which output plane (R, G, B, A) each channel of the file feeds; luminance-only files feed
// all three colour planes, and chroma and unknown channels are skipped.
int plane_of(const char* name, bool luminance_only) {
  const std::string n = name;
  if (n == "R") return 0;
  if (n == "G") return 1;
  if (n == "B") return 2;
  if (n == "A") return 3;
  if (n == "Y" && luminance_only) return 4;
  return -1;
}

bool has_channel(const exr_attr_chlist_t* list, const char* name) {
  for (int i = 0; i < list->num_channels; ++i)
    if (std::strcmp(list->entries[i].name.str, name) == 0) return true;
  return false;
}

// Decodes chunks one at a time into a small float buffer and converts each to 8-bit rows.
class ChunkDecoder {
 public:
  ChunkDecoder(const ExrFile& file, Image& img, bool luminance_only)
      : file_(file), img_(img), luminance_only_(luminance_only) {}
  ~ChunkDecoder() {
    if (started_) exr_decoding_destroy(file_.get(), &pipe_);
  }
  ChunkDecoder(const ChunkDecoder&) = delete;
  ChunkDecoder& operator=(const ChunkDecoder&) = delete;

  // `x0`, `y0`: the chunk's place in the picture.
  void run(const exr_chunk_info_t& chunk, std::uint32_t x0, std::uint32_t y0) {
    const std::uint32_t w = std::uint32_t(chunk.width), h = std::uint32_t(chunk.height);
    if (chunk.width <= 0 || chunk.height <= 0 || x0 + std::uint64_t(w) > img_.width ||
        y0 + std::uint64_t(h) > img_.height)
      throw MediaError("corrupt OpenEXR image: a block lies outside the picture");
    file_.check(started_ ? exr_decoding_update(file_.get(), 0, &chunk, &pipe_)
                         : exr_decoding_initialize(file_.get(), 0, &chunk, &pipe_));
    started_ = true;
    // R, G, B, A planes of this chunk, one after the other (the core's interleaving routines
    // ignore where each channel is asked to go); a missing alpha is opaque, missing colours black.
    const std::size_t area = std::size_t(w) * h;
    planes_.assign(area * 4, 0.0f);
    std::fill(planes_.begin() + std::ptrdiff_t(area * 3), planes_.end(), 1.0f);
    for (int c = 0; c < pipe_.channel_count; ++c) {
      exr_coding_channel_info_t& ch = pipe_.channels[c];
      int plane = plane_of(ch.channel_name, luminance_only_);
      const bool wanted = plane >= 0 && ch.x_samples == 1 && ch.y_samples == 1 && ch.width == chunk.width &&
                          ch.height == chunk.height;
      float* to = nullptr;
      std::size_t row = w;
      if (!wanted) {
        // Decoded and dropped: the core's routines do not all honour a channel left out.
        row = std::size_t(std::max(ch.width, 0));
        scratch_.resize(std::max(scratch_.size(), row * std::size_t(std::max(ch.height, 0))));
        to = scratch_.data();
      } else {
        if (plane == 4) {  // luminance: decode into R, copy to G and B below
          plane = 0;
          grey_ = true;
        }
        to = planes_.data() + area * std::size_t(plane);
      }
      ch.decode_to_ptr = reinterpret_cast<std::uint8_t*>(to);
      ch.user_pixel_stride = sizeof(float);
      ch.user_line_stride = std::int32_t(row * sizeof(float));
      ch.user_bytes_per_element = sizeof(float);
      ch.user_data_type = EXR_PIXEL_FLOAT;
    }
    file_.check(exr_decoding_choose_default_routines(file_.get(), 0, &pipe_));
    file_.check(exr_decoding_run(file_.get(), 0, &pipe_));
    const int channels = img_.channels;
    const float* r = planes_.data();
    const float* g = grey_ ? r : r + area;
    const float* b = grey_ ? r : r + area * 2;
    const float* a = r + area * 3;
    for (std::uint32_t y = 0; y < h; ++y) {
      std::uint8_t* d = img_.row(y0 + y) + std::size_t(x0) * channels;
      for (std::size_t x = 0, i = std::size_t(y) * w; x < w; ++x, ++i, d += channels) {
        d[0] = to_srgb8(r[i]);
        d[1] = to_srgb8(g[i]);
        d[2] = to_srgb8(b[i]);
        if (channels == 4) d[3] = alpha8(a[i]);
      }
    }
  }

 private:
  const ExrFile& file_;
  Image& img_;
  bool luminance_only_;
  bool grey_ = false;
  bool started_ = false;
  exr_decode_pipeline_t pipe_ = EXR_DECODE_PIPELINE_INITIALIZER;
  std::vector<float> planes_;
  std::vector<float> scratch_;
};

void decode_scanlines(const ExrFile& file, ChunkDecoder& decoder, const exr_attr_box2i_t& dw) {
  int32_t lines = 0;
  file.check(exr_get_scanlines_per_chunk(file.get(), 0, &lines));
  if (lines <= 0) throw MediaError("corrupt OpenEXR image: no lines per block");
  for (std::int64_t y = dw.min.y; y <= dw.max.y; y += lines) {
    exr_chunk_info_t chunk;
    file.check(exr_read_scanline_chunk_info(file.get(), 0, int(y), &chunk));
    decoder.run(chunk, 0, std::uint32_t(std::int64_t(chunk.start_y) - dw.min.y));
  }
}

void decode_tiles(const ExrFile& file, ChunkDecoder& decoder, const ImageSize& size) {
  int32_t tw = 0, th = 0;
  file.check(exr_get_tile_sizes(file.get(), 0, 0, 0, &tw, &th));
  if (tw <= 0 || th <= 0) throw MediaError("corrupt OpenEXR image: empty tiles");
  for (std::uint32_t ty = 0; std::uint64_t(ty) * th < size.height; ++ty)
    for (std::uint32_t tx = 0; std::uint64_t(tx) * tw < size.width; ++tx) {
      exr_chunk_info_t chunk;
      file.check(exr_read_tile_chunk_info(file.get(), 0, int(tx), int(ty), 0, 0, &chunk));
      decoder.run(chunk, tx * std::uint32_t(tw), ty * std::uint32_t(th));
    }
}

}  // namespace

bool looks_like_exr(Bytes data) { return has_magic(data, 0, "\x76\x2F\x31\x01"); }

ImageSize exr_size(Bytes data) {
  if (data.empty()) throw MediaError("file is empty");
  ExrFile file(data);
  return size_of(file.window());
}

Image decode_exr(Bytes data, int channels) {
  if (data.empty()) throw MediaError("file is empty");
  ExrFile file(data);
  const exr_attr_box2i_t dw = file.window();
  const ImageSize size = size_of(dw);
  check_declared_size(size.width, size.height, data.size(), kMaxPixelsPerByte);
  check_decode_memory(size.width, size.height, std::uint64_t(channels));

  exr_storage_t storage;
  file.check(exr_get_storage(file.get(), 0, &storage));
  if (storage != EXR_STORAGE_SCANLINE && storage != EXR_STORAGE_TILED)
    throw MediaError("not a readable OpenEXR image: deep images are not pictures");
  const exr_attr_chlist_t* list = nullptr;
  file.check(exr_get_channels(file.get(), 0, &list));
  const bool luminance_only = !has_channel(list, "R") && !has_channel(list, "G") && !has_channel(list, "B");
  if (luminance_only && !has_channel(list, "Y"))
    throw MediaError("not a readable OpenEXR image: no colour or luminance channel");

  Image img = Image::uninitialised(size.width, size.height, channels);
  ChunkDecoder decoder(file, img, luminance_only);
  if (storage == EXR_STORAGE_SCANLINE)
    decode_scanlines(file, decoder, dw);
  else
    decode_tiles(file, decoder, size);
  return img;
}

}  // namespace pelgo::media
