/*
 * Finds the format of a raster image from its file extension or its leading bytes, and passes
 * decoding and measuring on to the codec for that format. All of it runs off one constant table,
 * with a row for each format holding its extensions, signature test, size function and decoder.
 * The lookups take the first row that matches, so row order is part of the behaviour. Callers
 * usually need a format first, from either lookup, and then hand it to raster_size or
 * decode_raster, which throw MediaError for a format without a row.
 */
#include "media/codec_table.hpp"

#include <algorithm>
#include <string>

namespace pelgo::media {

namespace {

// The decoders that always give the full picture, as the table's decode.
template <Image (*decode)(Bytes, int)>
Decoded whole(Bytes data, int channels, const ShrinkRule&) {
  Image img = decode(data, channels);
  // Read before the image is moved into the result. As the shrink rule is ignored here, the
  // decoded size is also the full size.
  const ImageSize full{img.width, img.height};
  return {std::move(img), full};
}

// Extensions are listed in lower case and without the dot, the form format_from_extension brings a
// path to before comparing.
constexpr std::string_view kJpeg[] = {"jpg", "jpeg", "jpe", "jfif"};
constexpr std::string_view kPng[] = {"png"};
constexpr std::string_view kGif[] = {"gif"};
constexpr std::string_view kTiff[] = {"tif", "tiff"};
constexpr std::string_view kWebp[] = {"webp"};
constexpr std::string_view kHeif[] = {"heic", "heif", "hif", "avif"};
constexpr std::string_view kFarbfeld[] = {"ff"};
constexpr std::string_view kHdr[] = {"hdr"};
constexpr std::string_view kExr[] = {"exr"};
constexpr std::string_view kIco[] = {"ico"};
constexpr std::string_view kBmp[] = {"bmp", "dib"};
constexpr std::string_view kPnm[] = {"pbm", "pgm", "ppm", "pnm"};
constexpr std::string_view kTga[] = {"tga", "icb", "vda", "vst"};

// A file can match two signatures (HEIF's brand sits at offset 4, where BMP, ICO and OpenEXR
// headers carry numbers), so the order of the rows decides. stb's four formats share one decoder
// that tells them apart by content.
constexpr Codec kTable[] = {
    {RasterFormat::Jpeg, kJpeg, looks_like_jpeg, jpeg_size, decode_jpeg},
    {RasterFormat::Png, kPng, looks_like_png, png_size, whole<decode_png>},
    {RasterFormat::Gif, kGif, looks_like_gif, gif_size, whole<decode_gif>},
    {RasterFormat::Tiff, kTiff, looks_like_tiff, tiff_size, whole<decode_tiff>},
    {RasterFormat::Webp, kWebp, looks_like_webp, webp_size, whole<decode_webp>},
    {RasterFormat::Heif, kHeif, looks_like_heif, heif_size, whole<decode_heif>},
    {RasterFormat::Farbfeld, kFarbfeld, looks_like_farbfeld, farbfeld_size, whole<decode_farbfeld>},
    {RasterFormat::Hdr, kHdr, looks_like_radiance, stb_size, whole<decode_stb>},
    {RasterFormat::Exr, kExr, looks_like_exr, exr_size, whole<decode_exr>},
    {RasterFormat::Ico, kIco, looks_like_ico, ico_size, whole<decode_ico>},
    {RasterFormat::Bmp, kBmp, looks_like_bmp, stb_size, whole<decode_stb>},
    {RasterFormat::Pnm, kPnm, looks_like_pnm, stb_size, whole<decode_stb>},
    {RasterFormat::Tga, kTga, nullptr, stb_size, whole<decode_stb>},
};

}  // namespace

std::span<const Codec> codec_table() { return kTable; }

const Codec& codec_of(RasterFormat format) {
  for (const Codec& c : kTable)
    if (c.format == format) return c;
  throw MediaError("unsupported image format");
}

std::optional<RasterFormat> format_from_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // Covers a path without an extension and one that ends in a bare dot, where extension() gives
  // just ".".
  if (ext.size() < 2) return std::nullopt;
  ext.erase(0, 1);
  // "photo.JPG" arrives here as "JPG" and becomes "jpg". The parameter is unsigned char because
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const Codec& c : kTable)
    if (std::find(c.extensions.begin(), c.extensions.end(), ext) != c.extensions.end()) return c.format;
  return std::nullopt;
}

// The Tga row has no signature test and is skipped, so such a file can be recognised by its
// extension alone. An empty result therefore doesn't prove that the data is no image.
std::optional<RasterFormat> format_from_signature(Bytes data) {
  for (const Codec& c : kTable)
    if (c.sniff && c.sniff(data)) return c.format;
  return std::nullopt;
}

Decoded decode_raster(Bytes data, RasterFormat format, int channels, const ShrinkRule& rule) {
  // The rule has an effect for Jpeg at most, since the other rows decode through whole, which
  // ignores it.
  return codec_of(format).decode(data, channels, rule);
}

ImageSize raster_size(Bytes data, RasterFormat format) { return codec_of(format).size(data); }

}  // namespace pelgo::media
