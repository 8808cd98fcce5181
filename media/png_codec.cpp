#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

// Deflate expands at most 1032 times, and a 1-bit picture packs 8 pixels a byte.
constexpr std::uint64_t kMaxPixelsPerByte = 1032 * 8;
// Ancillary chunks we keep (the colour ones) are small; a larger declared chunk is refused
// before libpng allocates it.
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;

struct Source {
  Bytes data;
  std::size_t pos = 0;
  char error[256] = "";
};

void on_read(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (n > src->data.size() - src->pos) png_error(png, "file is truncated");
  std::memcpy(out, src->data.data() + src->pos, n);
  src->pos += n;
}

void on_error(png_structp png, png_const_charp msg) {
  auto* src = static_cast<Source*>(png_get_error_ptr(png));
  std::snprintf(src->error, sizeof src->error, "%s", msg);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// libpng's read state; C++ objects stay out of the frames it may jump across.
class Reader {
 public:
  explicit Reader(Bytes data) : src_{data} {
    if (data.empty()) throw MediaError("file is empty");
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
      throw MediaError("not a readable PNG: not a PNG file");
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src_, on_error, on_warning);
    if (png_) info_ = png_create_info_struct(png_);
    if (!png_ || !info_) throw MediaError("not a readable PNG: out of memory");
    png_set_read_fn(png_, &src_, on_read);
    png_set_chunk_malloc_max(png_, kMaxChunkBytes);
    // Text, time and other metadata chunks are skipped without being buffered.
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    if (!guarded([this] { png_read_info(png_, info_); }))
      throw MediaError(std::string("not a readable PNG: ") + src_.error);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  ImageSize size() const { return {png_get_image_width(png_, info_), png_get_image_height(png_, info_)}; }

  // 8-bit RGB or RGBA whatever the stored layout; alpha is dropped, not composited.
  Image read(int channels) {
    const bool set = guarded([this, channels] {
      png_set_expand(png_);
      png_set_scale_16(png_);
      png_set_gray_to_rgb(png_);
      if (channels == 4)
        png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
      else
        png_set_strip_alpha(png_);
      png_set_interlace_handling(png_);
      png_read_update_info(png_, info_);
    });
    if (!set) throw MediaError(std::string("corrupt PNG: ") + src_.error);
    const ImageSize s = size();
    if (png_get_rowbytes(png_, info_) != std::size_t(s.width) * channels)
      throw MediaError("corrupt PNG: unexpected row layout");
    Image img = Image::blank(s.width, s.height, channels);
    std::vector<png_bytep> rows(s.height);
    for (std::uint32_t y = 0; y < s.height; ++y) rows[y] = img.row(y);
    if (!guarded([this, &rows] { png_read_image(png_, rows.data()); }))
      throw MediaError(std::string("corrupt PNG: ") + src_.error);
    return img;
  }

 private:
  // Runs libpng calls that report errors by jumping back here; `f` holds no objects to unwind.
  template <class F>
  bool guarded(F f) {
    if (setjmp(png_jmpbuf(png_))) return false;
    f();
    return true;
  }

  // Owns libpng's structs, so a constructor that throws half-way still frees them.
  struct Handles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
      if (png) png_destroy_read_struct(&png, &info, nullptr);
    }
  };

  Source src_;
  Handles h_;
  png_structp& png_ = h_.png;
  png_infop& info_ = h_.info;
};

}  // namespace

ImageSize png_size(Bytes data) { return Reader(data).size(); }

bool looks_like_png(Bytes data) { return has_magic(data, 0, "\x89PNG\r\n\x1A\n"); }

Image decode_png(Bytes data, int channels) {
  Reader r(data);
  const ImageSize s = r.size();
  check_declared_size(s.width, s.height, data.size(), kMaxPixelsPerByte);
  check_decode_memory(s.width, s.height, std::uint64_t(channels));
  return r.read(channels);
}

Image convert_channels(Image img, int channels) {
  if (img.channels == channels) return img;
  Image out = Image::uninitialised(img.width, img.height, channels);
  const std::size_t n = std::size_t(img.width) * img.height;
  const std::uint8_t* s = img.pixels.data();
  std::uint8_t* d = out.pixels.data();
  for (std::size_t i = 0; i < n; ++i, s += img.channels, d += channels) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    if (channels == 4) d[3] = img.channels == 4 ? s[3] : 255;
  }
  return out;
}

}  // namespace pelgo::media
