/*
 * Maps a file to a RasterFormat and sends its bytes to the matching decoder. The format comes from
 * either the extension or the leading bytes; the two lookups are independent and neither consults
 * the other. Callers pass the result to raster_size for dimensions or decode_raster for pixels. A
 * new format needs a case in both switches as well as an entry in the lookups.
 */
#include "media/raster_format.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace pelgo::media {

std::optional<RasterFormat> format_from_extension(const std::filesystem::path& path) {
  static const std::map<std::string, RasterFormat> by_ext = {
      {"jpg", RasterFormat::Jpeg},  {"jpeg", RasterFormat::Jpeg}, {"jpe", RasterFormat::Jpeg},
      {"jfif", RasterFormat::Jpeg}, {"png", RasterFormat::Png},   {"tif", RasterFormat::Tiff},
      {"tiff", RasterFormat::Tiff}, {"webp", RasterFormat::Webp}, {"gif", RasterFormat::Gif},
      {"heic", RasterFormat::Heif}, {"heif", RasterFormat::Heif}, {"hif", RasterFormat::Heif},
      {"avif", RasterFormat::Heif}, {"bmp", RasterFormat::Bmp},   {"dib", RasterFormat::Bmp},
      {"tga", RasterFormat::Tga},   {"icb", RasterFormat::Tga},   {"vda", RasterFormat::Tga},
      {"vst", RasterFormat::Tga},   {"pbm", RasterFormat::Pnm},   {"pgm", RasterFormat::Pnm},
      {"ppm", RasterFormat::Pnm},   {"pnm", RasterFormat::Pnm},   {"hdr", RasterFormat::Hdr},
      {"ff", RasterFormat::Farbfeld}, {"ico", RasterFormat::Ico},   {"exr", RasterFormat::Exr}};
  std::string ext = path.extension().string();
  // extension() keeps the dot, so "photo.JPG" gives ".JPG" and ends up as "jpg". An empty
  // extension or a lone dot stops here, before the erase.
  if (ext.size() < 2) return std::nullopt;
  ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  auto it = by_ext.find(ext);
  if (it == by_ext.end()) return std::nullopt;
  return it->second;
}

// Returns the first match, or empty when nothing fits. No branch yields Tga, so such files are
// recognised by extension alone.
std::optional<RasterFormat> format_from_signature(Bytes d) {
  auto starts = [&](std::size_t at, const char* magic) {
    // The magic's length comes from strlen, so a signature containing a zero byte cannot be passed
    // here. The size test comes before memcmp, which keeps short input from being read past its
    // end.
    std::size_t n = std::strlen(magic);
    return d.size() >= at + n && std::memcmp(d.data() + at, magic, n) == 0;
  };
  if (starts(0, "\xFF\xD8\xFF")) return RasterFormat::Jpeg;
  if (starts(0, "\x89PNG\r\n\x1A\n")) return RasterFormat::Png;
  if (starts(0, "GIF87a") || starts(0, "GIF89a")) return RasterFormat::Gif;
  // Both TIFF byte orders have a zero in their four-byte mark, so those bytes are compared one by
  // one: "II", 42, 0 or "MM", 0, 42.
  if (starts(0, "II*") || starts(0, "MM")) {
    if (d.size() >= 4 && ((d[0] == 'I' && d[2] == 42 && d[3] == 0) || (d[0] == 'M' && d[2] == 0 && d[3] == 42)))
      return RasterFormat::Tiff;
  }
  if (starts(0, "RIFF") && starts(8, "WEBP")) return RasterFormat::Webp;
  // The box type sits at offset 4 and the major brand at offset 8. Compatible brands further on
  // are not examined, so a file listing "heic" only there does not match.
  if (starts(4, "ftyp")) {
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "mif1", "msf1", "avif"})
      if (starts(8, brand)) return RasterFormat::Heif;
  }
  if (starts(0, "farbfeld")) return RasterFormat::Farbfeld;
  if (starts(0, "#?RADIANCE") || starts(0, "#?RGBE")) return RasterFormat::Hdr;
  if (starts(0, "\x76\x2F\x31\x01")) return RasterFormat::Exr;
  if (looks_like_ico(d)) return RasterFormat::Ico;
  if (starts(0, "BM")) return RasterFormat::Bmp;
  // Accepts "P1" to "P6"; "P7" falls through to the empty result.
  if (d.size() >= 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6') return RasterFormat::Pnm;
  return std::nullopt;
}

namespace {
Image decode_full(Bytes data, RasterFormat format, int channels) {
  switch (format) {
    case RasterFormat::Jpeg: return decode_jpeg(data, channels, {}).image;
    case RasterFormat::Png: return decode_png(data, channels);
    case RasterFormat::Tiff: return decode_tiff(data, channels);
    case RasterFormat::Webp: return decode_webp(data, channels);
    case RasterFormat::Gif: return decode_gif(data, channels);
    case RasterFormat::Heif: return decode_heif(data, channels);
    case RasterFormat::Farbfeld: return decode_farbfeld(data, channels);
    case RasterFormat::Ico: return decode_ico(data, channels);
    case RasterFormat::Exr: return decode_exr(data, channels);
    case RasterFormat::Bmp:
    case RasterFormat::Tga:
    case RasterFormat::Pnm:
    case RasterFormat::Hdr: return decode_stb(data, channels);
  }
  // Reached only if the value is none of the enumerators, for example after a cast from an
  // integer.
  throw MediaError("unsupported image format");
}
}  // namespace

// For formats other than JPEG the rule has no effect and the reported full size equals the size of
// the decoded image. The size is copied out before the image is moved into the result.
Decoded decode_raster(Bytes data, RasterFormat format, int channels, const ShrinkRule& rule) {
  if (format == RasterFormat::Jpeg) return decode_jpeg(data, channels, rule);
  Image img = decode_full(data, format, channels);
  ImageSize full{img.width, img.height};
  return {std::move(img), full};
}

// Four formats share stb_size here just as they share decode_stb above, so size and pixels come
// from the same family of functions.
ImageSize raster_size(Bytes data, RasterFormat format) {
  switch (format) {
    case RasterFormat::Jpeg: return jpeg_size(data);
    case RasterFormat::Png: return png_size(data);
    case RasterFormat::Tiff: return tiff_size(data);
    case RasterFormat::Webp: return webp_size(data);
    case RasterFormat::Gif: return gif_size(data);
    case RasterFormat::Heif: return heif_size(data);
    case RasterFormat::Farbfeld: return farbfeld_size(data);
    case RasterFormat::Ico: return ico_size(data);
    case RasterFormat::Exr: return exr_size(data);
    case RasterFormat::Bmp:
    case RasterFormat::Tga:
    case RasterFormat::Pnm:
    case RasterFormat::Hdr: return stb_size(data);
  }
  throw MediaError("unsupported image format");
}

}  // namespace pelgo::media
