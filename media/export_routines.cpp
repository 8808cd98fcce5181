/*
 * Turns one source file into JPEG bytes in three ways: a width-bound export with an optional
 * watermark, a proof, and a chain of renditions. Each reads the whole file into memory, decodes,
 * reduces and encodes. A MediaError on the way is rethrown with the path and the failing stage in
 * its text.
 */
#include "media/export_routines.hpp"

#include "media/banded_export.hpp"
#include "media/codec_table.hpp"
#include "media/codecs.hpp"
#include "media/decode_upright.hpp"
#include "media/develop.hpp"
#include "media/file_bytes.hpp"
#include "media/resample.hpp"
#include "media/size_rules.hpp"
#include "media/watermark.hpp"

namespace pelgo::media {

namespace {

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Serves reading and decoding alike, so a corrupt picture is also reported as failing to open.
[[noreturn]] void open_failed(const std::string& path, const std::exception& e) {
  throw MediaError("Failed to open image " + quoted(path) + ": " + e.what());
}

void check_buffer(const Image& img, const std::string& path) {
  // Widening the width first keeps the product from wrapping at 32 bits: 40000x40000x3 is 4.8
  // billion bytes.
  if (img.pixels.size() < std::size_t(img.width) * img.height * 3)
    throw MediaError("Decoded buffer size mismatch for " + quoted(path));
}

[[noreturn]] void encode_failed(const std::string& path, ImageSize size, const std::exception& e) {
  throw MediaError("JPEG encode failed for " + quoted(path) + " (" + std::to_string(size.width) + "x" +
                   std::to_string(size.height) + "): " + e.what());
}

EncodedJpeg checked_output(std::vector<std::uint8_t> bytes, ImageSize size, const std::string& path) {
  if (bytes.empty()) throw MediaError("JPEG encode produced empty buffer for " + quoted(path));
  return {std::move(bytes), size.width, size.height};
}

EncodedJpeg encode_checked(const Image& img, int quality, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encode_jpeg(img, clamp_quality(quality));
  } catch (const MediaError& e) {
    encode_failed(path, {img.width, img.height}, e);
  }
  return checked_output(std::move(bytes), {img.width, img.height}, path);
}

// A file develop() would hand to the JPEG decoder: JPEG by its first bytes and its extension.
bool plain_jpeg(const std::string& path, Bytes data) {
  // The extension counts because develop() picks its decoder by it: JPEG bytes named .png must go
  // there and fail, not succeed through the banded path.
  return format_from_signature(data) == RasterFormat::Jpeg &&
         format_from_extension(path) == RasterFormat::Jpeg;
}

Image fit_long_edge(Image img, ImageSize full, std::uint32_t bound) {
  // The target comes from the full size, not from a decode already shrunk, whose rounded sides
  // could shift the result by a pixel.
  const ImageSize target = long_edge_fit_size(full, bound);
  if (target == ImageSize{img.width, img.height}) return img;
  return resize_triangle(img, target);
}

ShrinkRule long_edge_rule(std::uint32_t bound) {
  return [bound](ImageSize full) { return long_edge_fit_size(full, bound); };
}

}  // namespace

EncodedJpeg export_photo(const std::string& path, std::uint32_t max_width, int quality,
                         const std::optional<std::string>& label, bool show_logo) {
  std::vector<std::uint8_t> data;
  try {
    data = read_file_bytes(path);
  } catch (const MediaError& e) {
    open_failed(path, e);
  }
  if (plain_jpeg(path, data)) {
    EncodedRows out;
    try {
      out = export_jpeg_in_bands(data, max_width, clamp_quality(quality), label, show_logo);
    } catch (const EncodeError& e) {
      // Encode errors carry the output size and are caught apart, so they are not reported as a
      // failure to open.
      encode_failed(path, e.size, e);
    } catch (const MediaError& e) {
      open_failed(path, e);
    }
    return checked_output(std::move(out.bytes), out.size, path);
  }
  Image img;
  try {
    img = develop(path, std::move(data), max_width);
  } catch (const MediaError& e) {
    open_failed(path, e);
  }
  check_buffer(img, path);
  // An empty label still counts as one; without a label, show_logo has no effect here.
  if (label) apply_watermark(img, *label, show_logo);
  return encode_checked(img, quality, path);
}

EncodedJpeg make_proof(const std::string& path) {
  Decoded d;
  try {
    const auto data = read_file_bytes(path);
    d = develop_source(path, data, long_edge_rule(kProofLongEdge));
  } catch (const MediaError& e) {
    open_failed(path, e);
  }
  check_buffer(d.image, path);
  return encode_checked(fit_long_edge(std::move(d.image), d.full, kProofLongEdge), kProofQuality, path);
}

std::vector<Rendition> make_renditions(const std::string& path) {
  // The rows must run from the largest edge down, as each picture is made from the previous. A
  // 4800x3600 JPEG can decode at 2400x1800, since a quarter, 1200x900, would fall short of
  // 1600x1200; the rows then give 1600x1200, 900x675, 800x600 and 520x390.
  const ShrinkRule rule = long_edge_rule(kRenditions[0].long_edge);
  Decoded d;
  try {
    const auto data = read_file_bytes(path);
    // What decode_upright refuses (camera RAW above all) goes to the RAW developer.
    try {
      d = decode_upright(data, {.min_size = rule, .path = path}).decoded;
    } catch (const MediaError&) {
      // If this fails too, its message is the one reported and the first refusal is lost.
      d = develop_source(path, data, rule);
    }
  } catch (const MediaError& e) {
    open_failed(path, e);
  }
  check_buffer(d.image, path);

  std::vector<Rendition> out;
  Image work = std::move(d.image);
  ImageSize size = d.full;
  for (const RenditionRow& row : kRenditions) {
    work = fit_long_edge(std::move(work), size, row.long_edge);
    // Only the first pass measures from the full size; later ones use the picture just made.
    size = {work.width, work.height};
    Rendition r{row.name, {}, work.width, work.height};
    try {
      r.jpeg = encode_jpeg(work, row.quality);
    } catch (const MediaError& e) {
      throw MediaError("JPEG encode failed for " + quoted(path) + " rendition " + row.name + ": " + e.what());
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace pelgo::media
