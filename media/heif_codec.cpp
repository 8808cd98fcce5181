#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <libheif/heif.h>

#include "media/codecs.hpp"
#include "media/stoppable_decode.hpp"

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
  std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle{nullptr,
                                                                                heif_image_handle_release};

  explicit Primary(Bytes data) {
    if (data.empty()) throw MediaError("file is empty");
    heif_context_set_maximum_image_size_limit(ctx.get(), kMaxSide);
    check(heif_context_read_from_memory_without_copy(ctx.get(), data.data(), data.size(), nullptr),
          "not a readable HEIF image");
    heif_image_handle* h = nullptr;
    check(heif_context_get_primary_image_handle(ctx.get(), &h), "HEIF image without a primary picture");
    handle.reset(h);
  }
};

}  // namespace

// An ISO media file whose major brand is a HEIF or AVIF one.
bool looks_like_heif(Bytes data) {
  if (!has_magic(data, 4, "ftyp")) return false;
  for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "mif1", "msf1", "avif"})
    if (has_magic(data, 8, brand)) return true;
  return false;
}

ImageSize heif_size(Bytes data) {
  Primary p(data);
  return {std::uint32_t(heif_image_handle_get_width(p.handle.get())),
          std::uint32_t(heif_image_handle_get_height(p.handle.get()))};
}

// The picture is decoded in a child held to the memory the declared size needs: a grid can
// declare a small picture and then build a canvas of hundreds of megapixels, and that canvas
// must fail to allocate there rather than take the machine. The child also ends at the task's
// deadline.
Image decode_heif(Bytes data, int channels) {
  Primary p(data);
  const ImageSize declared{std::uint32_t(std::max(heif_image_handle_get_width(p.handle.get()), 0)),
                           std::uint32_t(std::max(heif_image_handle_get_height(p.handle.get()), 0))};
  // HEVC frames hold a flat picture in very few bytes, so only the memory is bounded here:
  // libheif's planes (up to 16-bit 4:4:4 with alpha), the shared result and ours.
  constexpr std::uint64_t kHeifBytesPerPixel = 8;
  check_decode_memory(declared.width, declared.height, kHeifBytesPerPixel + 2 * std::uint64_t(channels));
  const std::uint64_t memory =
      std::uint64_t(declared.width) * declared.height * (kHeifBytesPerPixel + std::uint64_t(channels)) +
      kChildOverhead;
  return decode_in_child(declared, channels, memory, [&](std::uint8_t* out) -> std::string {
    heif_image* raw = nullptr;
    const heif_error err = heif_decode_image(
        p.handle.get(), &raw, heif_colorspace_RGB,
        channels == 4 ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (err.code != heif_error_Ok) return std::string("corrupt HEIF image: ") + err.message;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> decoded(raw, heif_image_release);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(raw, heif_channel_interleaved);
    const int h = heif_image_get_height(raw, heif_channel_interleaved);
    if (!plane || w <= 0 || h <= 0) return "corrupt HEIF image: no pixel plane";
    if (std::uint32_t(w) != declared.width || std::uint32_t(h) != declared.height)
      return "corrupt HEIF image: decoded " + std::to_string(w) + "x" + std::to_string(h) + " pixels where " +
             std::to_string(declared.width) + "x" + std::to_string(declared.height) + " were declared";
    const std::size_t row = std::size_t(w) * std::size_t(channels);
    for (int y = 0; y < h; ++y) std::memcpy(out + std::size_t(y) * row, plane + std::size_t(y) * stride, row);
    return {};
  });
}

}  // namespace pelgo::media
