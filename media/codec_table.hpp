#pragma once
// The raster formats, one row each: the extensions that name it, the first bytes that mark it,
// its header size and its decoder. Sniffing, extension lookup, size reading and decoding all
// read this table; each row's functions come from the format's codec file.
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "media/codecs.hpp"

namespace pelgo::media {

enum class RasterFormat { Jpeg, Png, Tiff, Webp, Gif, Heif, Bmp, Tga, Pnm, Hdr, Farbfeld, Ico, Exr };

struct Codec {
  RasterFormat format;
  std::span<const std::string_view> extensions;               // lower case, without the dot
  bool (*sniff)(Bytes);                                       // null for a format without a signature (TGA)
  ImageSize (*size)(Bytes);                                   // width and height from the header alone
  Decoded (*decode)(Bytes, int channels, const ShrinkRule&);  // only JPEG honours the rule
};

// In sniffing order: the first row whose signature matches names the format.
std::span<const Codec> codec_table();
const Codec& codec_of(RasterFormat format);

std::optional<RasterFormat> format_from_extension(const std::filesystem::path& path);
std::optional<RasterFormat> format_from_signature(Bytes data);

// Decodes with the decoder of `format`. Only JPEG honours the shrink rule.
Decoded decode_raster(Bytes data, RasterFormat format, int channels, const ShrinkRule& rule = {});
// Width and height from the header alone.
ImageSize raster_size(Bytes data, RasterFormat format);

}  // namespace pelgo::media
