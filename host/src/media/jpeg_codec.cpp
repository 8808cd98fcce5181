#include <cstring>
#include <memory>
#include <string>

#include <turbojpeg.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

struct TjDeleter {
  void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

TjHandle decompressor() {
  TjHandle h(tjInitDecompress());
  if (!h) throw MediaError(std::string("cannot start JPEG decoder: ") + tjGetErrorStr2(nullptr));
  return h;
}

struct Header {
  int width = 0, height = 0;
};

Header read_header(void* h, Bytes data) {
  if (data.empty()) throw MediaError("file is empty");
  int w = 0, ht = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(h, data.data(), static_cast<unsigned long>(data.size()), &w, &ht, &subsamp, &colorspace) != 0)
    throw MediaError(std::string("not a readable JPEG: ") + tjGetErrorStr2(h));
  return {w, ht};
}

// Progressive (and arithmetic-coded progressive) frames keep every coefficient of the full
// picture in memory, whatever the output scale.
bool is_progressive(Bytes data) {
  std::size_t at = 2;
  while (at + 4 <= data.size()) {
    if (data[at] != 0xFF) return false;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    at += 2 + (std::size_t(data[at + 2]) << 8 | data[at + 3]);
  }
  return false;
}

// A flat picture coded with optimised tables still spends about a bit per 8x8 block and
// component; 1024 pixels a byte is several times beyond any real photograph.
constexpr std::uint64_t kMaxPixelsPerByte = 1024;

// libjpeg's warnings that still leave the whole picture: stray bytes between markers and
// unusual but readable headers or colour profiles. Any other warning means data was missing or made up.
bool harmless_warning(const std::string& why) {
  for (const char* ok : {"extraneous bytes before marker", "JFIF revision", "Adobe color transform", "bad ICC marker"})
    if (why.find(ok) != std::string::npos) return true;
  return false;
}

}  // namespace

ImageSize jpeg_size(Bytes data) {
  auto h = decompressor();
  auto hd = read_header(h.get(), data);
  return {std::uint32_t(hd.width), std::uint32_t(hd.height)};
}

Decoded decode_jpeg(Bytes data, int channels, const ShrinkRule& rule) {
  auto h = decompressor();
  auto hd = read_header(h.get(), data);
  check_declared_size(std::uint32_t(hd.width), std::uint32_t(hd.height), data.size(), kMaxPixelsPerByte);
  if (is_progressive(data)) check_decode_memory(std::uint32_t(hd.width), std::uint32_t(hd.height), 6);
  const ImageSize full{std::uint32_t(hd.width), std::uint32_t(hd.height)};
  const ImageSize at_least = rule ? rule(full) : ImageSize{};

  // Smallest DCT scale that still leaves at least the requested size.
  tjscalingfactor chosen{1, 1};
  if (at_least.width > 0 && at_least.height > 0) {
    for (int denom : {8, 4, 2}) {
      tjscalingfactor f{1, denom};
      if (std::uint32_t(TJSCALED(hd.width, f)) >= at_least.width && std::uint32_t(TJSCALED(hd.height, f)) >= at_least.height) {
        chosen = f;
        break;
      }
    }
  }
  check_decode_memory(std::uint32_t(TJSCALED(hd.width, chosen)), std::uint32_t(TJSCALED(hd.height, chosen)), std::uint64_t(channels));
  Image img = Image::blank(TJSCALED(hd.width, chosen), TJSCALED(hd.height, chosen), channels);
  int rc = tjDecompress2(h.get(), data.data(), static_cast<unsigned long>(data.size()), img.pixels.data(),
                         int(img.width), 0, int(img.height), channels == 4 ? TJPF_RGBX : TJPF_RGB, 0);
  if (rc != 0) {
    const std::string why = tjGetErrorStr2(h.get());
    if (tjGetErrorCode(h.get()) == TJERR_FATAL || !harmless_warning(why))
      throw MediaError("corrupt or truncated JPEG: " + why);
  }
  if (channels == 4)
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return {std::move(img), full};
}

std::vector<std::uint8_t> encode_jpeg(const Image& rgb, int quality) {
  TjHandle h(tjInitCompress());
  if (!h) throw MediaError(std::string("cannot start JPEG encoder: ") + tjGetErrorStr2(nullptr));
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Full chroma at high qualities, where 4:2:0 would undo what the quality buys.
  int subsamp = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
  int rc = tjCompress2(h.get(), rgb.pixels.data(), int(rgb.width), 0, int(rgb.height),
                       rgb.channels == 4 ? TJPF_RGBX : TJPF_RGB, &out, &size, subsamp, quality, 0);
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(out, tjFree);
  if (rc != 0) throw MediaError(tjGetErrorStr2(h.get()));
  return std::vector<std::uint8_t>(out, out + size);
}

}  // namespace pelgo::media
