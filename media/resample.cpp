#include "media/resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace pelgo::media {

namespace {

enum class Filter { Area, Triangle };

// Weights are integers summing to exactly 1 << kWeightBits, so flat areas stay flat. The
// vertical pass keeps kMidBits of fraction in 16 bits (255 << 7 fits), which leaves the
// horizontal sum within 32 bits.
constexpr int kWeightBits = 14;
constexpr int kMidBits = 7;
constexpr int kVerticalShift = kWeightBits - kMidBits;
constexpr int kFinalShift = kWeightBits + kMidBits;

// For each output index, the first source index, how many sources it reads and their weights
// (padded to `stride` per output).
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<std::int16_t> weights;
  int stride = 0;
  const std::int16_t* of(std::size_t i) const { return weights.data() + i * std::size_t(stride); }
};

// Turns real weights into integers with the exact total, the rounding error going to the
// largest weight, and trims zero weights at both ends. At least one weight is positive.
void store(Taps& t, std::uint32_t i, int first, const std::vector<double>& w) {
  double sum = 0;
  for (double v : w) sum += v;
  int lo = 0, hi = int(w.size());
  while (w[lo] <= 0) ++lo;
  while (w[hi - 1] <= 0) --hi;
  std::int16_t* out = t.weights.data() + std::size_t(i) * t.stride;
  int total = 0, largest = lo;
  for (int k = lo; k < hi; ++k) {
    out[k - lo] = std::int16_t(std::lround(w[k] / sum * (1 << kWeightBits)));
    total += out[k - lo];
    if (w[k] > w[largest]) largest = k;
  }
  out[largest - lo] = std::int16_t(out[largest - lo] + ((1 << kWeightBits) - total));
  t.first[i] = first + lo;
  t.count[i] = hi - lo;
}

Taps make_taps(std::uint32_t in, std::uint32_t out, Filter filter) {
  const double ratio = double(in) / out;
  const double support = std::max(ratio, 1.0);
  Taps t;
  t.stride = filter == Filter::Area ? int(std::ceil(ratio)) + 1 : int(std::ceil(2 * support)) + 3;
  t.first.resize(out);
  t.count.resize(out);
  t.weights.assign(std::size_t(out) * t.stride, 0);
  std::vector<double> w(std::size_t(t.stride));
  for (std::uint32_t i = 0; i < out; ++i) {
    std::fill(w.begin(), w.end(), 0.0);
    int first = 0;
    if (filter == Filter::Area) {
      const double lo = i * ratio, hi = std::min<double>(in, (i + 1) * ratio);
      first = int(std::floor(lo));
      for (int k = 0; k < t.stride && first + k < int(in); ++k) {
        const double a = std::max(lo, double(first + k)), b = std::min(hi, double(first + k + 1));
        if (b > a) w[k] = b - a;
      }
    } else {
      // The source pixel under the centre is always within the support, so no row is empty.
      const double center = (i + 0.5) * ratio;
      first = std::max(0, int(std::floor(center - support)));
      const int last = std::min(int(in) - 1, int(std::ceil(center + support)));
      for (int j = first; j <= last && j - first < t.stride; ++j)
        w[j - first] = std::max(0.0, 1.0 - std::abs((j + 0.5 - center) / support));
    }
    store(t, i, first, w);
  }
  return t;
}

// The two inner loops, written so the compiler vectorises them; built once more for AVX2,
// chosen at load time on processors that have it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PELGO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PELGO_VECTOR_CLONES
#endif

PELGO_VECTOR_CLONES
void weigh(const std::uint8_t* src, std::int32_t w, std::size_t len, std::int32_t* acc) {
  for (std::size_t i = 0; i < len; ++i) acc[i] = w * src[i];
}

PELGO_VECTOR_CLONES
void accumulate(const std::uint8_t* src, std::int32_t w, std::size_t len, std::int32_t* acc) {
  for (std::size_t i = 0; i < len; ++i) acc[i] += w * src[i];
}

// One pixel's four lanes as a single value, so each horizontal tap is one load, multiply and add.
using Lanes = std::int32_t __attribute__((vector_size(16)));
using LaneBytes = std::uint8_t __attribute__((vector_size(16)));
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));

// The vertical result goes to four lanes a pixel whatever the channel count.
template <int C>
PELGO_VECTOR_CLONES void narrow(const std::int32_t* acc, std::uint32_t width, Lanes* out) {
  for (std::size_t x = 0; x < width; ++x)
    for (int c = 0; c < 4; ++c)
      out[x][c] = c < C ? (acc[x * C + c] + (1 << (kVerticalShift - 1))) >> kVerticalShift : 0;
}

// Weights are non-negative and sum to one, so every result is already within 0..255. The
// tables are read through locals: stores to the output bytes could alias them otherwise.
template <int C>
[[gnu::always_inline]] inline void horizontal_pixels(const Lanes* src, const Taps& t, std::uint32_t out_w,
                                                     std::uint8_t* out) {
  const int* first = t.first.data();
  const int* count = t.count.data();
  const std::int16_t* w = t.weights.data();
  const std::size_t stride = std::size_t(t.stride);
  for (std::uint32_t x = 0; x < out_w; ++x, out += C, w += stride) {
    const Lanes* s = src + first[x];
    Lanes acc = {};
    acc += 1 << (kFinalShift - 1);
    for (int k = 0, n = count[x]; k < n; ++k) acc += std::int32_t(w[k]) * s[k];
    const LaneBytes b = reinterpret_cast<LaneBytes>(acc >> kFinalShift);  // the low byte of each lane
    const Bytes4 px = __builtin_shufflevector(b, b, 0, 4, 8, 12);
    std::memcpy(out, &px, C);
  }
}

PELGO_VECTOR_CLONES
void horizontal(const Lanes* src, const Taps& t, std::uint32_t out_w, int channels, std::uint8_t* out) {
  if (channels == 4)
    horizontal_pixels<4>(src, t, out_w, out);
  else
    horizontal_pixels<3>(src, t, out_w, out);
}

// Output rows [begin, end) of one reduction, with their own scratch rows so that two bands can
// run at once.
template <int C>
class Band {
 public:
  Band(ConstRowWindow src, std::uint32_t src_width, RowWindow out, std::uint32_t out_width, const Taps& tx,
       const Taps& ty, std::uint32_t begin, std::uint32_t end)
      : src_(src),
        out_(out),
        src_width_(src_width),
        out_width_(out_width),
        tx_(tx),
        ty_(ty),
        begin_(begin),
        end_(end),
        acc_(std::size_t(src_width) * C),
        mid_(src_width) {}

  void run() {
    for (std::uint32_t y = begin_; y < end_; ++y) row(y);
  }

  void row(std::uint32_t y) {
    const std::int16_t* w = ty_.of(y);
    const std::uint32_t first = std::uint32_t(ty_.first[y]);
    weigh(src_.at(first), w[0], acc_.size(), acc_.data());
    for (int k = 1; k < ty_.count[y]; ++k)
      accumulate(src_.at(first + std::uint32_t(k)), w[k], acc_.size(), acc_.data());
    narrow<C>(acc_.data(), src_width_, mid_.data());
    horizontal(mid_.data(), tx_, out_width_, C, out_.at(y));
  }

 private:
  ConstRowWindow src_;
  RowWindow out_;
  std::uint32_t src_width_, out_width_;
  const Taps &tx_, &ty_;
  std::uint32_t begin_, end_;
  std::vector<std::int32_t> acc_;
  std::vector<Lanes> mid_;
};

// Below this many source samples a second thread costs more than it saves.
constexpr std::size_t kSplitSamples = 1 << 20;

template <int C>
Image resample(const Image& src, ImageSize to, Filter filter) {
  const Taps tx = make_taps(src.width, to.width, filter), ty = make_taps(src.height, to.height, filter);
  Image out = Image::uninitialised(to.width, to.height, C);
  if (src.pixels.size() < kSplitSamples || to.height < 2) {
    Band<C>(src.window(), src.width, out.window(), out.width, tx, ty, 0, to.height).run();
    return out;
  }
  // Both bands allocate here, so nothing on the second thread can throw.
  Band<C> top(src.window(), src.width, out.window(), out.width, tx, ty, 0, to.height / 2),
      bottom(src.window(), src.width, out.window(), out.width, tx, ty, to.height / 2, to.height);
  std::jthread helper([&top] { top.run(); });
  bottom.run();
  return out;
}

Image run(const Image& src, ImageSize to, Filter filter) {
  if (src.width == to.width && src.height == to.height) return src;
  return src.channels == 4 ? resample<4>(src, to, filter) : resample<3>(src, to, filter);
}

}  // namespace

struct StreamingAreaReduction::State {
  State(ImageSize from, ImageSize to, int channels, ConstRowWindow src, RowWindow out)
      : tx(make_taps(from.width, to.width, Filter::Area)),
        ty(make_taps(from.height, to.height, Filter::Area)) {
    if (channels == 4)
      four.emplace(src, from.width, out, to.width, tx, ty, 0, to.height);
    else
      three.emplace(src, from.width, out, to.width, tx, ty, 0, to.height);
  }
  const Taps tx, ty;
  std::optional<Band<3>> three;
  std::optional<Band<4>> four;
};

StreamingAreaReduction::StreamingAreaReduction(ImageSize from, ImageSize to, int channels, ConstRowWindow src,
                                               RowWindow out)
    : state_(std::make_unique<State>(from, to, channels, src, out)) {}
StreamingAreaReduction::~StreamingAreaReduction() = default;

std::uint32_t StreamingAreaReduction::first_needed(std::uint32_t y) const {
  return std::uint32_t(state_->ty.first[y]);
}

std::uint32_t StreamingAreaReduction::rows_needed(std::uint32_t y) const {
  return std::uint32_t(state_->ty.first[y] + state_->ty.count[y]);
}

std::uint32_t StreamingAreaReduction::widest_window(std::uint32_t from_rows, std::uint32_t to_rows) {
  const Taps ty = make_taps(from_rows, to_rows, Filter::Area);
  return std::uint32_t(*std::max_element(ty.count.begin(), ty.count.end()));
}

void StreamingAreaReduction::compute(std::uint32_t y) {
  if (state_->four)
    state_->four->row(y);
  else
    state_->three->row(y);
}

Image resize_area(const Image& src, ImageSize to) { return run(src, to, Filter::Area); }
Image resize_triangle(const Image& src, ImageSize to) { return run(src, to, Filter::Triangle); }

}  // namespace pelgo::media
