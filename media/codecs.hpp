#pragma once
// One decoder per raster container, each over the whole file held in memory, plus the JPEG
// encoder. Decoders return 3 (RGB) or 4 (RGBA) channels as asked and throw MediaError. Each
// codec also says whether the first bytes are its own (`looks_like_*`); the codec table
// (codec_table.hpp) puts them together.
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "media/image.hpp"

namespace pelgo::media {

using Bytes = std::span<const std::uint8_t>;

// Whether `magic` is at offset `at`.
inline bool has_magic(Bytes d, std::size_t at, std::string_view magic) {
  return d.size() >= at + magic.size() && std::memcmp(d.data() + at, magic.data(), magic.size()) == 0;
}

// Given the full stored size, the smallest decoded size the caller can still use; a zero size
// asks for full resolution.
using ShrinkRule = std::function<ImageSize(ImageSize full)>;

// A decoded picture and the size stored in the file, which differ when it shrank on load.
struct Decoded {
  Image image;
  ImageSize full;
};

// JPEG may shrink on load (DCT scaling by 1/2, 1/4 or 1/8) while staying within the rule.
Decoded decode_jpeg(Bytes data, int channels, const ShrinkRule& rule);
ImageSize jpeg_size(Bytes data);
bool looks_like_jpeg(Bytes data);
// Baseline JPEG with the standard tables scaled for `quality` (already within 1..100).
std::vector<std::uint8_t> encode_jpeg(const Image& rgb, int quality);

Image decode_png(Bytes data, int channels);
ImageSize png_size(Bytes data);
bool looks_like_png(Bytes data);

Image decode_tiff(Bytes data, int channels);
ImageSize tiff_size(Bytes data);
bool looks_like_tiff(Bytes data);

Image decode_webp(Bytes data, int channels);
ImageSize webp_size(Bytes data);
bool looks_like_webp(Bytes data);

Image decode_gif(Bytes data, int channels);
ImageSize gif_size(Bytes data);
bool looks_like_gif(Bytes data);

Image decode_heif(Bytes data, int channels);
ImageSize heif_size(Bytes data);
bool looks_like_heif(Bytes data);

Image decode_farbfeld(Bytes data, int channels);
ImageSize farbfeld_size(Bytes data);
bool looks_like_farbfeld(Bytes data);

// Windows icons: the largest picture of the directory (PNG or BMP).
Image decode_ico(Bytes data, int channels);
ImageSize ico_size(Bytes data);
bool looks_like_ico(Bytes data);

Image decode_exr(Bytes data, int channels);
ImageSize exr_size(Bytes data);
bool looks_like_exr(Bytes data);

// BMP, TGA, PNM and Radiance HDR, told apart by their content. TGA has no signature.
Image decode_stb(Bytes data, int channels);
ImageSize stb_size(Bytes data);
bool looks_like_bmp(Bytes data);
bool looks_like_pnm(Bytes data);
bool looks_like_radiance(Bytes data);

// Drops or adds alpha (opaque) to reach `channels`.
Image convert_channels(Image img, int channels);

}  // namespace pelgo::media
