// stb_image serves the small formats: BMP, TGA, PNM and Radiance HDR. Formats with a decoder of
// their own are compiled out.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_JPEG
#define STBI_NO_PNG
#define STBI_NO_GIF
#define STBI_NO_PSD
#define STBI_NO_PIC
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STBI_MAX_DIMENSIONS (1 << 20)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "media/codecs.hpp"
#include "media/stoppable_decode.hpp"

namespace pelgo::media {

namespace {

// Uncompressed BMP and PNM hold at least a bit a pixel; TGA runs of 128 pixels cost two bytes
// at the least; Radiance runs cost about two bytes per 127 samples of a component.
constexpr std::uint64_t kMaxPixelsPerByte = 64;

std::uint32_t le16(Bytes d, std::size_t at) { return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8; }
std::uint32_t le32(Bytes d, std::size_t at) { return le16(d, at) | le16(d, at + 2) << 16; }

// Uncompressed BMP and TGA pictures must hold their pixels: stb reads zeros past the end, so
// a header of a few bytes would otherwise decode as megapixels of nothing, slowly.
void check_pixels_present(Bytes d, ImageSize size) {
  std::uint64_t needed = 0, available = 0;
  if (has_magic(d, 0, "BM")) {
    if (d.size() < 18) throw MediaError("truncated BMP image: no header");
    const std::uint32_t header = le32(d, 14);
    if (d.size() < 14 + std::uint64_t(header)) throw MediaError("truncated BMP image: the header ends early");
    if (header != 12 && header < 40) return;  // refused by stb
    const std::uint32_t bits = header == 12 ? le16(d, 24) : le16(d, 28);
    const std::uint32_t compression = header == 12 ? 0 : le32(d, 30);
    if (compression == 1 || compression == 2 || bits == 0) return;  // run-length coded, or refused by stb
    const std::uint64_t row = (std::uint64_t(size.width) * bits + 7) / 8;
    const std::uint64_t stride = (std::uint64_t(size.width) * bits + 31) / 32 * 4;
    needed = stride * (size.height - 1) + row;  // the last row may lack its padding
    available = d.size() - 14 - header;
  } else {
    if (d.size() < 18) throw MediaError("truncated TGA image: no header");
    const std::uint8_t type = d[2];
    if (type != 1 && type != 2 && type != 3) return;  // run-length coded types compress
    const std::uint64_t bytes = (std::uint64_t(d[16]) + 7) / 8;
    needed = std::uint64_t(size.width) * size.height * std::max<std::uint64_t>(bytes, 1);
    available = d.size() - 18;
  }
  if (needed > available)
    throw MediaError("truncated image: " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                     " pixels need " + std::to_string(needed) + " bytes, the file holds " +
                     std::to_string(available));
}

// Walks the scanlines of a Radiance file as stb reads them and refuses one that ends early or
// holds an empty run: stb would fill missing bytes with zeros and, on an empty run, never end.
void check_radiance_scanlines(Bytes d, ImageSize size) {
  const std::string_view text(reinterpret_cast<const char*>(d.data()), d.size());
  const std::size_t blank = text.find("\n\n");
  if (blank == std::string_view::npos) throw MediaError("truncated Radiance HDR image: no end of header");
  const std::size_t line_end = text.find('\n', blank + 2);
  if (line_end == std::string_view::npos)
    throw MediaError("truncated Radiance HDR image: no resolution line");
  std::size_t at = line_end + 1;
  const std::size_t w = size.width;
  auto need = [&](std::size_t n) {
    if (d.size() - at < n) throw MediaError("truncated Radiance HDR image");
  };
  for (std::uint32_t y = 0; y < size.height; ++y) {
    need(4);
    const bool rle = w >= 8 && w < 32768 && d[at] == 2 && d[at + 1] == 2 && !(d[at + 2] & 0x80);
    if (!rle) {
      // Not run-length coded: stb reads the whole picture flat, four bytes a pixel, from here.
      need(std::size_t(size.height) * w * 4);
      return;
    }
    if ((std::size_t(d[at + 2]) << 8 | d[at + 3]) != w)
      throw MediaError("corrupt Radiance HDR image: scanline width");
    at += 4;
    for (int component = 0; component < 4; ++component)
      for (std::size_t filled = 0; filled < w;) {
        need(1);
        std::size_t count = d[at++];
        const bool run = count > 128;
        if (run) count -= 128;
        if (count == 0 || count > w - filled) throw MediaError("corrupt Radiance HDR image: bad run length");
        need(run ? 1 : count);
        at += run ? 1 : count;
        filled += count;
      }
  }
}

// Binary PNM header: magic, width, height and maximum value, with '#' comments between them,
// then one white-space byte before the samples.
struct PnmHeader {
  int channels = 0;
  std::uint64_t width = 0, height = 0, maxval = 0;
  std::size_t data_at = 0;
  bool oversized = false;  // a field too long to be a real size
};

std::optional<PnmHeader> binary_pnm_header(Bytes d) {
  if (d.size() < 3 || d[0] != 'P' || (d[1] != '5' && d[1] != '6')) return std::nullopt;
  PnmHeader h;
  h.channels = d[1] == '5' ? 1 : 3;
  std::size_t at = 2;
  std::uint64_t* fields[] = {&h.width, &h.height, &h.maxval};
  for (std::uint64_t* field : fields) {
    while (at < d.size() && (std::isspace(d[at]) || d[at] == '#')) {
      if (d[at] == '#')
        while (at < d.size() && d[at] != '\n') ++at;
      else
        ++at;
    }
    if (at == d.size() || !std::isdigit(d[at])) return std::nullopt;
    for (; at < d.size() && std::isdigit(d[at]) && *field < (1u << 20); ++at)
      *field = *field * 10 + (d[at] - '0');
    if (at < d.size() && std::isdigit(d[at])) {
      h.oversized = true;
      return h;
    }
  }
  h.data_at = at + 1;
  return h;
}

// Binary PNM is read here, never by stb: stb 2.27 overflows on long header numbers and keeps
// 16-bit samples in file (big-endian) order, converting them as if they were 8-bit.
bool is_binary_pnm(Bytes d) { return d.size() >= 2 && d[0] == 'P' && (d[1] == '5' || d[1] == '6'); }

PnmHeader checked_pnm_header(Bytes d) {
  const auto h = binary_pnm_header(d);
  if (!h || h->oversized || h->width == 0 || h->height == 0 || h->maxval == 0 || h->maxval > 65535)
    throw MediaError("not a readable image: malformed PNM header");
  return *h;
}

Image decode_binary_pnm(Bytes d, const PnmHeader& h, int channels) {
  const std::uint64_t samples = h.width * h.height * std::uint64_t(h.channels);
  const std::size_t bytes_per_sample = h.maxval > 255 ? 2 : 1;
  if (h.data_at > d.size() || (d.size() - h.data_at) / bytes_per_sample < samples)
    throw MediaError("truncated PNM image");
  Image img = Image::uninitialised(std::uint32_t(h.width), std::uint32_t(h.height), channels);
  const std::uint8_t* s = d.data() + h.data_at;
  std::uint8_t* out = img.pixels.data();
  auto sample = [&](std::size_t i) {
    const std::uint64_t raw = bytes_per_sample == 2 ? std::uint64_t(s[2 * i]) << 8 | s[2 * i + 1] : s[i];
    const std::uint64_t v = std::min<std::uint64_t>(raw, h.maxval);
    return std::uint8_t((v * 255 + h.maxval / 2) / h.maxval);
  };
  for (std::size_t px = 0, n = std::size_t(h.width * h.height); px < n; ++px, out += channels) {
    for (int c = 0; c < 3; ++c)
      out[c] = sample(px * std::size_t(h.channels) + std::size_t(h.channels == 3 ? c : 0));
    if (channels == 4) out[3] = 255;
  }
  return img;
}

// stb's own channel count, widened to RGB or RGBA here.
void widen(const stbi_uc* px, ImageSize size, int n, int channels, std::uint8_t* d) {
  for (std::size_t i = 0, count = std::size_t(size.width) * size.height; i < count;
       ++i, px += n, d += channels) {
    const bool grey = n < 3;
    d[0] = px[0];
    d[1] = grey ? px[0] : px[1];
    d[2] = grey ? px[0] : px[2];
    if (channels == 4) d[3] = n == 2 ? px[1] : n == 4 ? px[3] : 255;
  }
}

}  // namespace

bool looks_like_bmp(Bytes data) { return has_magic(data, 0, "BM"); }

// P1 to P6: the plain and binary bitmaps, greymaps and pixmaps.
bool looks_like_pnm(Bytes data) {
  return data.size() >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6';
}

bool looks_like_radiance(Bytes data) {
  return has_magic(data, 0, "#?RADIANCE") || has_magic(data, 0, "#?RGBE");
}

ImageSize stb_size(Bytes data) {
  if (data.empty()) throw MediaError("file is empty");
  // stb takes the length as an int.
  if (data.size() > std::size_t(std::numeric_limits<int>::max()))
    throw MediaError("file is too large for its format");
  if (is_binary_pnm(data)) {
    const PnmHeader h = checked_pnm_header(data);
    return {std::uint32_t(h.width), std::uint32_t(h.height)};
  }
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data.data(), int(data.size()), &w, &h, &n))
    throw MediaError(std::string("not a readable image: ") + stbi_failure_reason());
  return {std::uint32_t(w), std::uint32_t(h)};
}

Image decode_stb(Bytes data, int channels) {
  const ImageSize size = stb_size(data);
  check_declared_size(size.width, size.height, data.size(), kMaxPixelsPerByte);
  // stb's buffer (float samples at most, four of them), the shared result and ours.
  constexpr std::uint64_t kStbBytesPerPixel = 16;
  check_decode_memory(size.width, size.height, kStbBytesPerPixel + 2 * std::uint64_t(channels));
  if (has_magic(data, 0, "#?"))
    check_radiance_scanlines(data, size);
  else if (!is_binary_pnm(data))
    check_pixels_present(data, size);
  if (is_binary_pnm(data)) return decode_binary_pnm(data, checked_pnm_header(data), channels);
  // stb has loops no check can rule out on every hostile file; it runs where it can be stopped.
  const std::uint64_t memory = std::uint64_t(size.width) * size.height * kStbBytesPerPixel + kChildOverhead;
  return decode_in_child(size, channels, memory, [&](std::uint8_t* out) -> std::string {
    int w = 0, h = 0, n = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> px(
        stbi_load_from_memory(data.data(), int(data.size()), &w, &h, &n, 0), stbi_image_free);
    if (!px) return std::string("corrupt image: ") + stbi_failure_reason();
    if (w != int(size.width) || h != int(size.height) || n < 1 || n > 4)
      return "corrupt image: inconsistent header";
    widen(px.get(), size, n, channels, out);
    return {};
  });
}

}  // namespace pelgo::media
