// OpenEXR: linear half-float light, clamped to 0..1 and encoded with the sRGB curve.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include <Iex.h>
#include <ImfArray.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

// Wavelet and zip compression can make flat areas tiny; photographs never come near this.
constexpr std::uint64_t kMaxPixelsPerByte = 4096;

class MemoryStream : public Imf::IStream {
 public:
  explicit MemoryStream(Bytes data) : Imf::IStream("memory"), data_(data) {}
  bool read(char c[], int n) override {
    if (n < 0 || std::size_t(n) > data_.size() - pos_) throw Iex::InputExc("unexpected end of file");
    std::memcpy(c, data_.data() + pos_, std::size_t(n));
    pos_ += std::size_t(n);
    return pos_ < data_.size();
  }
  std::uint64_t tellg() override { return pos_; }
  void seekg(std::uint64_t pos) override { pos_ = std::size_t(std::min<std::uint64_t>(pos, data_.size())); }

 private:
  Bytes data_;
  std::size_t pos_ = 0;
};

std::uint8_t to_srgb8(float linear) {
  if (!(linear > 0.0f)) return 0;  // also NaN
  if (linear >= 1.0f) return 255;
  const float v = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
  return std::uint8_t(std::lround(v * 255.0f));
}

std::uint8_t alpha8(float a) { return !(a > 0.0f) ? 0 : a >= 1.0f ? 255 : std::uint8_t(std::lround(a * 255.0f)); }

ImageSize window_size(const Imf::RgbaInputFile& file) {
  const Imath::Box2i& dw = file.dataWindow();
  const std::int64_t w = std::int64_t(dw.max.x) - dw.min.x + 1, h = std::int64_t(dw.max.y) - dw.min.y + 1;
  if (w <= 0 || h <= 0 || w > std::numeric_limits<std::int32_t>::max() || h > std::numeric_limits<std::int32_t>::max())
    throw MediaError("corrupt OpenEXR image: empty or inverted data window");
  return {std::uint32_t(w), std::uint32_t(h)};
}

// The library sizes its line and tile buffers from the header before we see it; its own
// ceilings make a forged header fail there instead of allocating gigabytes.
void limit_header_sizes() {
  static std::once_flag once;
  std::call_once(once, [] {
    Imf::Header::setMaxImageSize(16384, 16384);
    Imf::Header::setMaxTileSize(4096, 4096);
  });
}

// The library allocates each header attribute at the size the file declares before reading
// it; a header whose attributes do not fit in the file is refused before it gets that far.
void check_header_fits(Bytes d) {
  constexpr std::uint32_t kMultipart = 0x1000;
  if (d.size() < 8) throw MediaError("not a readable OpenEXR image: truncated header");
  const bool multipart = (std::uint32_t(d[5]) << 8 & kMultipart) != 0;
  std::size_t at = 8;
  auto name = [&] {  // a NUL-terminated string; empty at the end of a header
    const std::size_t start = at;
    while (at < d.size() && d[at] != 0) ++at;
    if (at == d.size()) throw MediaError("not a readable OpenEXR image: truncated header");
    return ++at - start - 1;
  };
  for (;;) {
    if (name() == 0) {
      if (!multipart || (at < d.size() && d[at] == 0)) return;  // multipart files end with an empty header
      continue;
    }
    name();  // the attribute's type
    if (d.size() - at < 4) throw MediaError("not a readable OpenEXR image: truncated header");
    const std::uint32_t size = std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
                               std::uint32_t(d[at + 3]) << 24;
    at += 4;
    if (size > d.size() - at) throw MediaError("not a readable OpenEXR image: a header attribute is larger than the file");
    at += size;
  }
}

template <class F>
auto guarded(F f) {
  limit_header_sizes();
  try {
    return f();
  } catch (const MediaError&) {
    throw;
  } catch (const std::exception& e) {
    throw MediaError(std::string("not a readable OpenEXR image: ") + e.what());
  }
}

}  // namespace

ImageSize exr_size(Bytes data) {
  if (data.empty()) throw MediaError("file is empty");
  check_header_fits(data);
  return guarded([&] {
    MemoryStream in(data);
    Imf::RgbaInputFile file(in);
    return window_size(file);
  });
}

Image decode_exr(Bytes data, int channels) {
  if (data.empty()) throw MediaError("file is empty");
  check_header_fits(data);
  return guarded([&] {
    MemoryStream in(data);
    Imf::RgbaInputFile file(in);
    const ImageSize size = window_size(file);
    check_declared_size(size.width, size.height, data.size(), kMaxPixelsPerByte);
    check_decode_memory(size.width, size.height, sizeof(Imf::Rgba) + std::uint64_t(channels));
    Imf::Array2D<Imf::Rgba> px(size.height, size.width);
    const Imath::Box2i& dw = file.dataWindow();
    file.setFrameBuffer(&px[0][0] - std::ptrdiff_t(dw.min.x) - std::ptrdiff_t(dw.min.y) * size.width, 1, size.width);
    file.readPixels(dw.min.y, dw.max.y);
    Image img = Image::uninitialised(size.width, size.height, channels);
    for (std::uint32_t y = 0; y < size.height; ++y) {
      std::uint8_t* d = img.row(y);
      for (std::uint32_t x = 0; x < size.width; ++x, d += channels) {
        const Imf::Rgba& p = px[y][x];
        d[0] = to_srgb8(p.r);
        d[1] = to_srgb8(p.g);
        d[2] = to_srgb8(p.b);
        if (channels == 4) d[3] = alpha8(p.a);
      }
    }
    return img;
  });
}

}  // namespace pelgo::media
