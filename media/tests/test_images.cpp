/*
 * Builds pictures with predictable pixels and writes pictures or raw samples to disk in the
 * formats the decoders take. The JPEG helpers write_jpeg and read_jpeg go through the module's own
 * codec, while the other writers call each format's library directly, so those files do not depend
 * on the code under test. Metadata is added by editing a file that already exists, so write_exif
 * has to follow the writer that made it. Pixel checks on lossy formats are best made with mean,
 * which averages coding noise away.
 */
#include "test_images.hpp"

#include <cstring>
#include <memory>
#include <stdexcept>

#include <cstdio>

#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <ImfTiledRgbaFile.h>
#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>

#include "media/codecs.hpp"
#include "media/file_bytes.hpp"
#include "base/testing/temp_dir.hpp"

namespace pelgo::media::testing {

// Red runs from 0 in the first column to 255 in the last, green does the same down the rows, and
// blue stays at 128. A swapped axis or channel therefore shows.
Image gradient(std::uint32_t w, std::uint32_t h) {
  Image img = Image::blank(w, h, 3);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.row(y) + x * 3;
      // Dividing by w - 1 makes the last column exactly 255; at width 800, column 400 gives 102000
      // / 799 = 127. A width of 1 divides by 1 instead of 0.
      p[0] = std::uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
      p[1] = std::uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
      p[2] = 128;
    }
  return img;
}

// The split is at w / 2 rounded down, so an odd width gives the spare column to the right: at
// width 5, columns 0 and 1 are left and 2 to 4 are right.
Image halves(std::uint32_t w, std::uint32_t h, const std::uint8_t left[3], const std::uint8_t right[3]) {
  Image img = Image::blank(w, h, 3);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) std::memcpy(img.row(y) + x * 3, x < w / 2 ? left : right, 3);
  return img;
}

Image solid(std::uint32_t w, std::uint32_t h, std::uint8_t grey) {
  Image img = Image::blank(w, h, 3);
  std::memset(img.pixels.data(), grey, img.pixels.size());
  return img;
}

void write_jpeg(const std::filesystem::path& path, const Image& img, int quality) {
  // The iterator pair carries the length, so zero bytes in the JPEG do not end the string early.
  auto bytes = encode_jpeg(img, quality);
  pelgo::testing::write_file(path, std::string(bytes.begin(), bytes.end()));
}

void write_png(const std::filesystem::path& path, const Image& img) {
  // libpng's simplified interface needs the version set before the call. A row stride of 0 tells
  // it that rows are packed without padding.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = img.width;
  png.height = img.height;
  png.format = img.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // Zero means failure, with the reason left in png.message.
  if (!png_image_write_to_file(&png, path.c_str(), 0, img.pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("png write: ") + png.message);
}

// The picture must have three channels: the samples per pixel are fixed at 3 and each scanline is
// read straight from the row.
void write_tiff(const std::filesystem::path& path, const Image& img) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) throw std::runtime_error("tiff open");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, img.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, img.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // The whole picture is one strip, and with no compression tag set libtiff stores it
  // uncompressed.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, img.height);
  for (std::uint32_t y = 0; y < img.height; ++y)
    TIFFWriteScanline(t, const_cast<std::uint8_t*>(img.row(y)), y, 0);
  TIFFClose(t);
}

// Expects a three-channel picture. HEVC at quality 95 is still lossy, so pixels read back are
// close, not equal. The context is declared first and so is released last, after the image and the
// encoder.
void write_heif(const std::filesystem::path& path, const Image& img) {
  std::unique_ptr<heif_context, void (*)(heif_context*)> ctx(heif_context_alloc(), heif_context_free);
  heif_encoder* raw_enc = nullptr;
  // Fails where libheif was built or installed without an HEVC encoder.
  if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &raw_enc).code != heif_error_Ok)
    throw std::runtime_error("no HEVC encoder");
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> enc(raw_enc, heif_encoder_release);
  heif_encoder_set_lossy_quality(enc.get(), 95);
  heif_image* raw_img = nullptr;
  heif_image_create(int(img.width), int(img.height), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                    &raw_img);
  std::unique_ptr<heif_image, void (*)(const heif_image*)> him(raw_img, heif_image_release);
  heif_image_add_plane(raw_img, heif_channel_interleaved, int(img.width), int(img.height), 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(raw_img, heif_channel_interleaved, &stride);
  // The plane's stride may be wider than the packed row, so a single memcpy of the picture would
  // shear it. Each row goes to its own offset.
  for (std::uint32_t y = 0; y < img.height; ++y)
    std::memcpy(plane + std::size_t(y) * stride, img.row(y), img.stride());
  // Encoding adds the picture to the context, and the file is written only if that succeeded.
  if (heif_context_encode_image(ctx.get(), raw_img, enc.get(), nullptr, nullptr).code != heif_error_Ok ||
      heif_context_write_to_file(ctx.get(), path.c_str()).code != heif_error_Ok)
    throw std::runtime_error("heif encode");
}

// One 16-bit sample per pixel, laid out as a colour mosaic, plus the DNG tags a raw decoder needs
// to turn it into RGB.
void write_dng(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h, int orientation) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) throw std::runtime_error("dng open");
  const std::uint8_t version[4] = {1, 4, 0, 0};
  const std::uint16_t dims[2] = {2, 2};
  const std::uint8_t pattern[4] = {0, 1, 1, 2};  // RGGB
  const float matrix[9] = {1.0f, 0, 0, 0, 1.0f, 0, 0, 0, 1.0f};
  // Equal neutral values leave the three channels balanced against each other.
  const float neutral[3] = {1.0f, 1.0f, 1.0f};
  const std::uint32_t white = 65535;
  TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(t, TIFFTAG_MAKE, "Pelgo");
  TIFFSetField(t, TIFFTAG_MODEL, "Test Mosaic");
  TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dims);
  TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, pattern);
  TIFFSetField(t, TIFFTAG_DNGVERSION, version);
  TIFFSetField(t, TIFFTAG_DNGBACKWARDVERSION, version);
  TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Pelgo Test Mosaic");
  TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, matrix);
  TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
  TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
  TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, &white);
  std::vector<std::uint16_t> row(w);
  for (std::uint32_t y = 0; y < h; ++y) {
    // All mosaic positions in a half hold the same value, so interpolation has nothing to blur
    // except at the middle. Against the white level of 65535, the halves are about 6% and 61% of
    // full scale in linear light.
    for (std::uint32_t x = 0; x < w; ++x) row[x] = x < w / 2 ? 4000 : 40000;
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  TIFFClose(t);
}

// Memory use is one row, w * 3 bytes, whatever the height; 20000 pixels across takes 60000 bytes.
void write_large_jpeg(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!out) throw std::runtime_error("jpeg open");
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before jpeg_create_compress, which can already report
  // errors. The standard one ends the process on a fatal error instead of returning.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out.get());
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so they follow it, and they reset the quality tables,
  // so jpeg_set_quality comes after.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(std::size_t(w) * 3);
  for (std::uint32_t x = 0; x < w; ++x) std::memset(&row[std::size_t(x) * 3], x < w / 2 ? 40 : 200, 3);
  JSAMPROW rows[1] = {row.data()};
  for (std::uint32_t y = 0; y < h; ++y) jpeg_write_scanlines(&c, rows, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
}

// Needs w * h * 4 floats in rgba; each is rounded to a half on the way in.
void write_exr(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h,
               const std::vector<float>& rgba) {
  std::vector<Imf::Rgba> px(std::size_t(w) * h);
  for (std::size_t i = 0; i < px.size(); ++i)
    px[i] = Imf::Rgba(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
  Imf::RgbaOutputFile file(path.c_str(), int(w), int(h), Imf::WRITE_RGBA);
  // The strides count pixels, not bytes: 1 to the next column and w to the next row.
  file.setFrameBuffer(px.data(), 1, w);
  file.writePixels(int(h));
}

void write_exr(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h,
               const std::vector<float>& rgba, const ExrLayout& layout) {
  std::vector<Imf::Rgba> px(std::size_t(w) * h);
  for (std::size_t i = 0; i < px.size(); ++i)
    px[i] = Imf::Rgba(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
  // OpenEXR windows include both corners, hence the - 1: an origin of 10 and a width of 4 cover 10
  // to 13.
  const Imath::Box2i window({layout.origin_x, layout.origin_y},
                            {layout.origin_x + int(w) - 1, layout.origin_y + int(h) - 1});
  Imf::Header header(window, window, 1, Imath::V2f(0, 0), 1, Imf::INCREASING_Y,
                     layout.wavelet ? Imf::PIZ_COMPRESSION : Imf::ZIP_COMPRESSION);
  const Imf::RgbaChannels channels = layout.luminance ? Imf::WRITE_Y : Imf::WRITE_RGBA;
  // The library finds a pixel at base + x + y * w using window coordinates, so the base is moved
  // back by the origin. With origin (10, 5) and width 4 it is px - 30, and the first pixel lands
  // on -30 + 10 + 20 = 0.
  Imf::Rgba* base = px.data() - layout.origin_x - std::ptrdiff_t(layout.origin_y) * w;
  if (layout.tiled) {
    Imf::TiledRgbaOutputFile file(path.c_str(), header, channels, 16, 16, Imf::ONE_LEVEL);
    file.setFrameBuffer(base, 1, w);
    // Tile ranges are inclusive too.
    file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
  } else {
    Imf::RgbaOutputFile file(path.c_str(), header, channels);
    file.setFrameBuffer(base, 1, w);
    file.writePixels(int(h));
  }
}

void write_exif(const std::filesystem::path& path, const std::map<std::string, std::string>& ascii,
                int orientation) {
  auto image = Exiv2::ImageFactory::open(path.string());
  // Reading first keeps the tags already in the file, since writeMetadata stores the whole set
  // again.
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  for (const auto& [key, value] : ascii) exif[key] = value;
  if (orientation) exif["Exif.Image.Orientation"] = std::uint16_t(orientation);
  image->writeMetadata();
}

Image read_jpeg(const std::filesystem::path& path) { return decode_jpeg(read_file_bytes(path), 3, {}).image; }

ImageSize jpeg_file_size(const std::filesystem::path& path) { return jpeg_size(read_file_bytes(path)); }

// The rectangle is half open, x1 and y1 excluded, and must lie inside the picture. Alpha is left
// out and n counts samples, so pure (250, 0, 0) averages 83.3. An empty rectangle gives 0.
double mean(const Image& img, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  double sum = 0;
  std::size_t n = 0;
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x)
      for (int c = 0; c < img.channels && c < 3; ++c, ++n) sum += img.row(y)[x * img.channels + c];
  return n ? sum / n : 0;
}

}  // namespace pelgo::media::testing
