/*
 * Resizes 8-bit images in two passes, across and then down. For a changed size, run builds one
 * Taps table per axis with the chosen filter and picks the resample instance for the channel
 * count. Intermediate rows stay in float, so values are rounded once, when an output row is
 * written.
 */
#include "media/resample.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelgo::media {

namespace {

// For each output index, the first source index and the normalised weights of the sources it
// reads, flattened with a fixed number of taps.
struct Taps {
  std::vector<int> first;
  std::vector<float> weights;
  // Slots per output index; those a given index does not need hold weight 0.
  int count = 0;
  const float* of(std::size_t i) const { return weights.data() + i * std::size_t(count); }
};

Taps area_taps(std::uint32_t in, std::uint32_t out) {
  const double ratio = double(in) / out;
  Taps t;
  // The extra tap is for spans that start inside a pixel. Reducing 5 to 2 gives ratio 2.5 and 4
  // taps: output 1 covers 2.5 to 5 and reads pixels 2, 3 and 4 with weights 0.2, 0.4 and 0.4.
  t.count = int(std::ceil(ratio)) + 1;
  t.first.resize(out);
  t.weights.assign(std::size_t(out) * t.count, 0.f);
  for (std::uint32_t i = 0; i < out; ++i) {
    const double lo = i * ratio, hi = std::min<double>(in, (i + 1) * ratio);
    const int j0 = int(std::floor(lo));
    t.first[i] = j0;
    float* w = t.weights.data() + std::size_t(i) * t.count;
    for (int k = 0; k < t.count && j0 + k < int(in); ++k) {
      const double a = std::max(lo, double(j0 + k)), b = std::min(hi, double(j0 + k + 1));
      if (b > a) w[k] = float((b - a) / (hi - lo));
    }
  }
  return t;
}

Taps triangle_taps(std::uint32_t in, std::uint32_t out) {
  const double ratio = double(in) / out;
  // Enlarging keeps the support at one pixel, which is plain linear interpolation. From 2 to 4,
  // output 1 is centred at 0.75 and takes 0.75 of pixel 0 and 0.25 of pixel 1.
  const double support = std::max(ratio, 1.0);
  Taps t;
  t.count = int(std::ceil(2 * support)) + 3;
  t.first.resize(out);
  t.weights.assign(std::size_t(out) * t.count, 0.f);
  for (std::uint32_t i = 0; i < out; ++i) {
    const double center = (i + 0.5) * ratio;
    const int j0 = std::max(0, int(std::floor(center - support)));
    const int j1 = std::min(int(in) - 1, int(std::ceil(center + support)));
    const int first = j0;
    t.first[i] = first;
    float* w = t.weights.data() + std::size_t(i) * t.count;
    double sum = 0;
    for (int j = j0; j <= j1 && j - first < t.count; ++j) {
      const double v = std::max(0.0, 1.0 - std::abs((j + 0.5 - center) / support));
      w[j - first] = float(v);
      sum += v;
    }
    // Dividing by the sum makes up for taps cut off at the border. From 2 to 4, output 0 finds
    // only pixel 0, with weight 0.75, which becomes 1; otherwise the edges would darken.
    if (sum > 0)
      for (int k = 0; k < t.count; ++k) w[k] = float(w[k] / sum);
    else
      w[std::clamp(int(center) - first, 0, t.count - 1)] = 1.f;
  }
  return t;
}

// C is the channel count, fixed at compile time so that the inner loops have a constant length.
template <int C>
void horizontal(const std::uint8_t* src, std::uint32_t src_w, const Taps& t, std::uint32_t out_w, float* out) {
  for (std::uint32_t x = 0; x < out_w; ++x) {
    const float* w = t.of(x);
    const int first = t.first[x];
    // Near the right edge the last slots would lie beyond the source row; their weights are 0, so
    // leaving them out changes nothing.
    const int n = std::min(t.count, int(src_w) - first);
    float acc[C] = {};
    const std::uint8_t* s = src + std::size_t(first) * C;
    for (int k = 0; k < n; ++k, s += C)
      for (int c = 0; c < C; ++c) acc[c] += w[k] * s[c];
    for (int c = 0; c < C; ++c) out[std::size_t(x) * C + c] = acc[c];
  }
}

// Rows are filtered horizontally once each into a ring of as many rows as one output row
// reads, so the only full-size buffers are the source and the result.
template <int C>
Image resample(const Image& src, ImageSize to, const Taps& tx, const Taps& ty) {
  Image out = Image::blank(to.width, to.height, C);
  const std::size_t row_len = std::size_t(to.width) * C;
  const int ring = ty.count;
  std::vector<float> rows(row_len * ring);
  // The source row now in each ring slot, or -1 for none. Row j lives in slot j % ring, and an
  // output row reads at most `ring` consecutive rows, so no two of them share a slot. Since
  // `first` never goes down, an overwritten row is not needed again.
  std::vector<long> held(ring, -1);
  std::vector<float> acc(row_len);
  for (std::uint32_t y = 0; y < to.height; ++y) {
    const float* w = ty.of(y);
    const int first = ty.first[y];
    const int n = std::min(ty.count, int(src.height) - first);
    std::fill(acc.begin(), acc.end(), 0.f);
    for (int k = 0; k < n; ++k) {
      const long j = first + k;
      float* row = rows.data() + std::size_t(j % ring) * row_len;
      if (held[j % ring] != j) {
        horizontal<C>(src.row(std::uint32_t(j)), src.width, tx, to.width, row);
        held[j % ring] = j;
      }
      if (w[k] == 0.f) continue;
      const float wk = w[k];
      for (std::size_t i = 0; i < row_len; ++i) acc[i] += wk * row[i];
    }
    std::uint8_t* d = out.row(y);
    // Adding 0.5 before the cast rounds to nearest: 127.6 becomes 128.1 and is stored as 128. The
    // clamp keeps 255 from turning into 255.5.
    for (std::size_t i = 0; i < row_len; ++i) d[i] = std::uint8_t(std::clamp(acc[i] + 0.5f, 0.f, 255.f));
  }
  return out;
}

Image run(const Image& src, ImageSize to, Taps (*taps)(std::uint32_t, std::uint32_t)) {
  // An unchanged size returns a plain copy without filtering. Otherwise neither side of `to` may
  // be 0, because the tables divide by it.
  if (src.width == to.width && src.height == to.height) return src;
  Taps tx = taps(src.width, to.width), ty = taps(src.height, to.height);
  return src.channels == 4 ? resample<4>(src, to, tx, ty) : resample<3>(src, to, tx, ty);
}

}  // namespace

Image resize_area(const Image& src, ImageSize to) { return run(src, to, area_taps); }
Image resize_triangle(const Image& src, ImageSize to) { return run(src, to, triangle_taps); }

}  // namespace pelgo::media
