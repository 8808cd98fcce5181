#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <jpeglib.h>
#include <turbojpeg.h>

#include "media/codecs.hpp"
#include "media/jpeg_rows.hpp"

namespace pelgo::media {

namespace {

struct TjDeleter {
  void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

ImageSize read_header(Bytes data) {
  if (data.empty()) throw MediaError("file is empty");
  TjHandle h(tjInitDecompress());
  if (!h) throw MediaError(std::string("cannot start JPEG decoder: ") + tjGetErrorStr2(nullptr));
  int w = 0, ht = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(h.get(), data.data(), static_cast<unsigned long>(data.size()), &w, &ht, &subsamp,
                          &colorspace) != 0)
    throw MediaError(std::string("not a readable JPEG: ") + tjGetErrorStr2(h.get()));
  return {std::uint32_t(w), std::uint32_t(ht)};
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
bool harmless_warning(std::string_view why) {
  for (const char* ok :
       {"extraneous bytes before marker", "JFIF revision", "Adobe color transform", "bad ICC marker"})
    if (why.find(ok) != std::string::npos) return true;
  return false;
}

std::uint32_t scaled(std::uint32_t side, int denom) {
  return std::uint32_t((std::uint64_t(side) + denom - 1) / denom);
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the guard around the call that failed. The first warning that means lost data is kept: a
// harmless one before it (stray bytes) must not hide a truncation after it.
struct ErrorState {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  char harmful_warning[JMSG_LENGTH_MAX] = {};
  bool harmed = false;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  auto* state = reinterpret_cast<ErrorState*>(cinfo->err);
  cinfo->err->format_message(cinfo, state->message);
  std::longjmp(state->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
  auto* state = reinterpret_cast<ErrorState*>(cinfo->err);
  if (level >= 0 || state->harmed) return;
  char why[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, why);
  if (harmless_warning(why)) return;
  std::memcpy(state->harmful_warning, why, sizeof why);
  state->harmed = true;
}

void init_errors(ErrorState& e) {
  jpeg_std_error(&e.pub);
  e.pub.error_exit = on_error;
  e.pub.emit_message = on_message;
}

// Runs one libjpeg call; false when it raised a fatal error. Nothing with a destructor lives
// between the setjmp here and the longjmp in on_error.
template <class Call>
bool guarded(ErrorState& e, Call&& call) {
  if (setjmp(e.jump)) return false;
  call();
  return true;
}

}  // namespace

struct JpegRowReader::State {
  ErrorState errors;
  jpeg_decompress_struct cinfo{};
  bool created = false;
  ImageSize full, size;
  int channels = 3;
  ~State() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  [[noreturn]] void fail() const {
    throw MediaError(std::string("corrupt or truncated JPEG: ") + errors.message);
  }
};

JpegRowReader::JpegRowReader(Bytes data, int channels, const ShrinkRule& rule)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.full = read_header(data);
  s.channels = channels;
  check_declared_size(s.full.width, s.full.height, data.size(), kMaxPixelsPerByte);
  if (is_progressive(data)) check_decode_memory(s.full.width, s.full.height, 6);
  const ImageSize at_least = rule ? rule(s.full) : ImageSize{};

  // Smallest DCT scale that still leaves at least the requested size.
  int denom = 1;
  if (at_least.width > 0 && at_least.height > 0)
    for (int d : {8, 4, 2})
      if (scaled(s.full.width, d) >= at_least.width && scaled(s.full.height, d) >= at_least.height) {
        denom = d;
        break;
      }
  s.size = {scaled(s.full.width, denom), scaled(s.full.height, denom)};
  check_decode_memory(s.size.width, s.size.height, std::uint64_t(channels));

  init_errors(s.errors);
  s.cinfo.err = &s.errors.pub;
  jpeg_create_decompress(&s.cinfo);
  s.created = true;
  jpeg_decompress_struct* c = &s.cinfo;
  const bool started = guarded(s.errors, [&] {
    jpeg_mem_src(c, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(c, TRUE);
    c->out_color_space = channels == 4 ? JCS_EXT_RGBX : JCS_EXT_RGB;
    c->scale_num = 1;
    c->scale_denom = unsigned(denom);
    jpeg_start_decompress(c);
  });
  if (!started) s.fail();
  if (c->output_width != s.size.width || c->output_height != s.size.height)
    throw MediaError("corrupt or truncated JPEG: frame size differs from its header");
}

JpegRowReader::~JpegRowReader() = default;

ImageSize JpegRowReader::full() const { return state_->full; }
ImageSize JpegRowReader::size() const { return state_->size; }
std::uint32_t JpegRowReader::rows_read() const { return state_->cinfo.output_scanline; }

void JpegRowReader::read(std::uint8_t* const* rows, std::uint32_t count) {
  State& s = *state_;
  jpeg_decompress_struct* c = &s.cinfo;
  const std::uint32_t end = c->output_scanline + count;
  const bool ok = guarded(s.errors, [&] {
    while (c->output_scanline < end)
      jpeg_read_scanlines(c, const_cast<JSAMPARRAY>(rows + (count - (end - c->output_scanline))),
                          end - c->output_scanline);
  });
  if (!ok) s.fail();
  if (s.channels == 4)
    for (std::uint32_t r = 0; r < count; ++r)
      for (std::uint32_t x = 0; x < s.size.width; ++x) rows[r][std::size_t(x) * 4 + 3] = 255;
}

void JpegRowReader::finish() {
  State& s = *state_;
  jpeg_decompress_struct* c = &s.cinfo;
  if (!guarded(s.errors, [&] { jpeg_finish_decompress(c); })) s.fail();
  if (s.errors.harmed)
    throw MediaError(std::string("corrupt or truncated JPEG: ") + s.errors.harmful_warning);
}

// The encoded file grows in a vector: libjpeg asks for more room each time its buffer is full.
struct JpegRowWriter::State {
  ErrorState errors;
  jpeg_compress_struct cinfo{};
  jpeg_destination_mgr dest{};
  std::vector<std::uint8_t> out;
  bool created = false;
  ~State() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
  [[noreturn]] void fail() const { throw MediaError(errors.message); }

  static State& of(j_compress_ptr c) { return *static_cast<State*>(c->client_data); }
  static void start(j_compress_ptr c) {
    State& s = of(c);
    s.out.resize(1 << 16);
    c->dest->next_output_byte = s.out.data();
    c->dest->free_in_buffer = s.out.size();
  }
  static boolean grow(j_compress_ptr c) {
    State& s = of(c);
    const std::size_t used = s.out.size();
    s.out.resize(used * 2);
    c->dest->next_output_byte = s.out.data() + used;
    c->dest->free_in_buffer = s.out.size() - used;
    return TRUE;
  }
  static void end(j_compress_ptr c) { of(c).out.resize(of(c).out.size() - c->dest->free_in_buffer); }
};

JpegRowWriter::JpegRowWriter(ImageSize size, int channels, int quality) : state_(std::make_unique<State>()) {
  State& s = *state_;
  init_errors(s.errors);
  s.cinfo.err = &s.errors.pub;
  jpeg_create_compress(&s.cinfo);
  s.created = true;
  s.cinfo.client_data = &s;
  s.dest.init_destination = State::start;
  s.dest.empty_output_buffer = State::grow;
  s.dest.term_destination = State::end;
  jpeg_compress_struct* c = &s.cinfo;
  const bool ok = guarded(s.errors, [&] {
    c->dest = &s.dest;
    c->image_width = size.width;
    c->image_height = size.height;
    c->in_color_space = channels == 4 ? JCS_EXT_RGBX : JCS_EXT_RGB;
    c->input_components = channels;
    jpeg_set_defaults(c);
    jpeg_set_quality(c, quality, TRUE);
    // The accurate transform only pays where the quantisation is fine enough to keep its precision.
    c->dct_method = quality >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
    jpeg_set_colorspace(c, JCS_YCbCr);
    // Full chroma at high qualities, where 4:2:0 would undo what the quality buys.
    const int luma = quality >= 90 ? 1 : 2;
    c->comp_info[0].h_samp_factor = c->comp_info[0].v_samp_factor = luma;
    for (int i = 1; i < 3; ++i) c->comp_info[i].h_samp_factor = c->comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(c, TRUE);
  });
  if (!ok) s.fail();
}

JpegRowWriter::~JpegRowWriter() = default;

void JpegRowWriter::write(const std::uint8_t* const* rows, std::uint32_t count) {
  State& s = *state_;
  jpeg_compress_struct* c = &s.cinfo;
  const bool ok = guarded(s.errors, [&] {
    for (std::uint32_t done = 0; done < count;)
      done += jpeg_write_scanlines(c, const_cast<JSAMPARRAY>(rows + done), count - done);
  });
  if (!ok) s.fail();
}

std::vector<std::uint8_t> JpegRowWriter::finish() {
  State& s = *state_;
  jpeg_compress_struct* c = &s.cinfo;
  if (!guarded(s.errors, [&] { jpeg_finish_compress(c); })) s.fail();
  return std::move(s.out);
}

ImageSize jpeg_size(Bytes data) { return read_header(data); }

bool looks_like_jpeg(Bytes data) { return has_magic(data, 0, "\xFF\xD8\xFF"); }

Decoded decode_jpeg(Bytes data, int channels, const ShrinkRule& rule) {
  JpegRowReader reader(data, channels, rule);
  Image img = Image::uninitialised(reader.size().width, reader.size().height, channels);
  std::vector<std::uint8_t*> rows(img.height);
  for (std::uint32_t y = 0; y < img.height; ++y) rows[y] = img.row(y);
  reader.read(rows.data(), img.height);
  reader.finish();
  return {std::move(img), reader.full()};
}

std::vector<std::uint8_t> encode_jpeg(const Image& rgb, int quality) {
  JpegRowWriter writer({rgb.width, rgb.height}, rgb.channels, quality);
  std::vector<const std::uint8_t*> rows(rgb.height);
  for (std::uint32_t y = 0; y < rgb.height; ++y) rows[y] = rgb.row(y);
  writer.write(rows.data(), rgb.height);
  return writer.finish();
}

}  // namespace pelgo::media
