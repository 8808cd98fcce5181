#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <libheif/heif.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

// libheif's own bound on each side of any picture it builds, grid canvases included: the
// handle reports the grid's declared size, which a forged file can set far below the canvas it
// then decodes. 16384 covers phone panoramas and every camera's HEIF.
constexpr int kMaxSide = 16384;

void check(heif_error err, const char* what) {
  if (err.code != heif_error_Ok) throw MediaError(std::string(what) + ": " + err.message);
}

struct Primary {
  std::unique_ptr<heif_context, void (*)(heif_context*)> ctx{heif_context_alloc(), heif_context_free};
  std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle{nullptr, heif_image_handle_release};

  explicit Primary(Bytes data) {
    if (data.empty()) throw MediaError("file is empty");
    heif_context_set_maximum_image_size_limit(ctx.get(), kMaxSide);
    check(heif_context_read_from_memory_without_copy(ctx.get(), data.data(), data.size(), nullptr), "not a readable HEIF image");
    heif_image_handle* h = nullptr;
    check(heif_context_get_primary_image_handle(ctx.get(), &h), "HEIF image without a primary picture");
    handle.reset(h);
  }
};

}  // namespace

ImageSize heif_size(Bytes data) {
  Primary p(data);
  return {std::uint32_t(heif_image_handle_get_width(p.handle.get())), std::uint32_t(heif_image_handle_get_height(p.handle.get()))};
}

Image decode_heif(Bytes data, int channels) {
  Primary p(data);
  const auto declared_w = std::uint32_t(std::max(heif_image_handle_get_width(p.handle.get()), 0));
  const auto declared_h = std::uint32_t(std::max(heif_image_handle_get_height(p.handle.get()), 0));
  // HEVC frames hold a flat picture in very few bytes, so only the memory is bounded here:
  // libheif's planes (up to 16-bit 4:4:4 with alpha) and ours.
  check_decode_memory(declared_w, declared_h, 8 + std::uint64_t(channels));
  heif_image* raw = nullptr;
  check(heif_decode_image(p.handle.get(), &raw, heif_colorspace_RGB,
                          channels == 4 ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr),
        "corrupt HEIF image");
  std::unique_ptr<heif_image, void (*)(const heif_image*)> decoded(raw, heif_image_release);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
  int w = heif_image_get_width(raw, heif_channel_interleaved);
  int h = heif_image_get_height(raw, heif_channel_interleaved);
  if (!plane || w <= 0 || h <= 0) throw MediaError("corrupt HEIF image: no pixel plane");
  if (std::uint32_t(w) != declared_w || std::uint32_t(h) != declared_h)
    throw MediaError("corrupt HEIF image: decoded " + std::to_string(w) + "x" + std::to_string(h) + " pixels where " +
                     std::to_string(declared_w) + "x" + std::to_string(declared_h) + " were declared");
  Image img = Image::blank(std::uint32_t(w), std::uint32_t(h), channels);
  for (int y = 0; y < h; ++y) std::memcpy(img.row(std::uint32_t(y)), plane + std::size_t(y) * stride, img.stride());
  return img;
}

}  // namespace pelgo::media
