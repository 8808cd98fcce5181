/*
 * Recognises TIFF data and reads its size or pixels through libtiff without touching the disk.
 * Both readers put the bytes in a local MemoryFile and open it with open_tiff, which ties the
 * callbacks and the error handler to that object. The object must therefore outlive the handle,
 * which declaring it first ensures. Decoding checks the declared size against the data length and
 * the memory needed before it allocates pixels.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <tiffio.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

// libtiff reads through these callbacks from the bytes already in memory.
struct MemoryFile {
  Bytes data;
  toff_t pos = 0;
  std::string error;
};

// Testing the position first keeps the unsigned subtraction from wrapping. With 100 bytes and
// position 90, a request for 20 returns 10; at or past the end it returns 0.
tmsize_t mem_read(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (f->pos >= f->data.size()) return 0;
  auto n = std::min<toff_t>(toff_t(size), f->data.size() - f->pos);
  std::memcpy(buf, f->data.data() + f->pos, n);
  f->pos += n;
  return tmsize_t(n);
}
tmsize_t mem_write(thandle_t, void*, tmsize_t) { return -1; }
// Offsets are unsigned, so a step back arrives as a huge number and the addition wraps to the
// right place. Seeking past the end is accepted, and the next read then returns 0.
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  toff_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->data.size() : 0;
  f->pos = base + off;
  return f->pos;
}
int mem_close(thandle_t) { return 0; }
toff_t mem_size(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
// Returning 0 says mapping is unavailable, so libtiff goes through mem_read.
int mem_map(thandle_t, void**, toff_t*) { return 0; }
void mem_unmap(thandle_t, void*, toff_t) {}

// Keeps libtiff's complaints for the error text instead of letting them reach stderr.
int on_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  char buf[512];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  auto* f = static_cast<MemoryFile*>(user);
  // Only the first message is kept, as later ones are often its consequences. Returning 1 marks it
  // as handled.
  if (f->error.empty()) f->error = buf;
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

std::unique_ptr<TIFF, TiffCloser> open_tiff(MemoryFile& f) {
  if (f.data.empty()) throw MediaError("file is empty");
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> opts(TIFFOpenOptionsAlloc(),
                                                                    TIFFOpenOptionsFree);
  // The handlers belong to this one handle, not to the process, so decodes on other threads keep
  // their messages apart.
  TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), on_error, &f);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), on_warning, &f);
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("memory", "rm", &f, mem_read, mem_write, mem_seek,
                                                          mem_close, mem_size, mem_map, mem_unmap,
                                                          opts.get()));
  if (!tif)
    throw MediaError("not a readable TIFF: " + (f.error.empty() ? std::string("bad header") : f.error));
  return tif;
}

// Uncompressed 1-bit pictures pack 8 pixels a byte; compressed strips are allowed far more.
std::uint64_t max_pixels_per_byte(TIFF* tif) {
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  return compression == COMPRESSION_NONE ? 8 : 8192;
}

// A missing tag leaves its side at 0.
ImageSize dimensions(TIFF* tif) {
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  return {w, h};
}

}  // namespace

// Little-endian "II" or big-endian "MM", then 42 in that order.
bool looks_like_tiff(Bytes data) {
  using namespace std::string_view_literals;
  // The sv suffix counts the zero byte as part of the magic.
  return has_magic(data, 0, "II*\0"sv) || has_magic(data, 0, "MM\0*"sv);
}

ImageSize tiff_size(Bytes data) {
  MemoryFile f{data};
  auto tif = open_tiff(f);
  return dimensions(tif.get());
}

Image decode_tiff(Bytes data, int channels) {
  MemoryFile f{data};
  auto tif = open_tiff(f);
  ImageSize size = dimensions(tif.get());
  check_declared_size(size.width, size.height, data.size(), max_pixels_per_byte(tif.get()));
  // libtiff's RGBA raster and our copy.
  check_decode_memory(size.width, size.height, 4 + std::uint64_t(channels));
  // Widening before the product matters: 70000 x 70000 is 4.9 billion, more than 32 bits hold.
  std::vector<std::uint32_t> raster(std::size_t(size.width) * size.height);
  if (!TIFFReadRGBAImageOriented(tif.get(), size.width, size.height, raster.data(), ORIENTATION_TOPLEFT, 0))
    throw MediaError("corrupt TIFF: " + (f.error.empty() ? std::string("cannot read pixels") : f.error));
  Image img = Image::uninitialised(size.width, size.height, channels);
  std::uint8_t* d = img.pixels.data();
  // Each raster word packs four samples. With 3 or 4 channels every byte of the uninitialised
  // picture gets written; with 3, alpha is dropped.
  for (std::uint32_t px : raster) {
    d[0] = TIFFGetR(px);
    d[1] = TIFFGetG(px);
    d[2] = TIFFGetB(px);
    if (channels == 4) d[3] = TIFFGetA(px);
    d += channels;
  }
  return img;
}

}  // namespace pelgo::media
