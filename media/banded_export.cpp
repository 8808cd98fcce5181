#include "media/banded_export.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "media/jpeg_rows.hpp"
#include "media/resample.hpp"
#include "media/size_rules.hpp"
#include "media/watermark.hpp"

namespace pelgo::media {

namespace {

// Rows per decoded band and per encoded band: small enough to keep both threads busy from the
// start, large enough that handing over costs nothing.
constexpr std::uint32_t kBandRows = 16;

// The decoded rows live in a ring: the decoder may run ahead of the finisher by the ring's size
// and waits when it is full, so neither the decoded nor the reduced picture is ever held whole.
class Progress {
 public:
  explicit Progress(std::uint32_t ring_rows) : ring_rows_(ring_rows) {}

  // Decoder: rows [0, rows) are in.
  void publish(std::uint32_t rows) {
    update([&] { decoded_ = rows; });
  }
  // Finisher: rows below `rows` are no longer read.
  void release(std::uint32_t rows) {
    update([&] { released_ = rows; });
  }
  void stop() {
    update([&] { stopped_ = true; });
  }
  bool stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
  }
  // Finisher: false when stopped before the first `rows` rows were in.
  bool wait_for_rows(std::uint32_t rows) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return decoded_ >= rows || stopped_; });
    return decoded_ >= rows;
  }
  // Decoder: false when stopped before rows up to `end` could be written.
  bool wait_for_room(std::uint32_t end) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return end <= released_ + ring_rows_ || stopped_; });
    return !stopped_;
  }

 private:
  template <class Change>
  void update(Change change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }

  const std::uint32_t ring_rows_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint32_t decoded_ = 0, released_ = 0;
  bool stopped_ = false;
};

// Reduces, watermarks and encodes output rows as the source rows they need come in. Without a
// reduction the decoded rows themselves are watermarked and encoded.
class Finisher {
 public:
  Finisher(ImageSize from, ImageSize to, RowWindow decoded, int quality,
           const std::optional<std::string>& label, bool show_logo)
      : to_(to),
        decoded_(decoded),
        out_(Image::uninitialised(to.width, kBandRows, 3)),
        quality_(quality),
        label_(label),
        show_logo_(show_logo) {
    if (!(from == to))
      reduction_.emplace(from, to, 3, ConstRowWindow{decoded.base, decoded.stride, decoded.rows},
                         out_.window());
  }

  void run(Progress& progress) {
    try {
      const std::optional<Watermark> mark =
          label_ ? std::optional<Watermark>(std::in_place, to_, *label_, show_logo_) : std::nullopt;
      JpegRowWriter writer(to_, 3, quality_);
      const RowWindow out = reduction_ ? out_.window() : decoded_;
      std::vector<const std::uint8_t*> rows;
      for (std::uint32_t begin = 0; begin < to_.height;) {
        const std::uint32_t end = std::min(to_.height, begin + kBandRows);
        for (std::uint32_t y = begin; y < end; ++y) {
          if (!progress.wait_for_rows(reduction_ ? reduction_->rows_needed(y) : y + 1)) return;
          if (reduction_) {
            reduction_->compute(y);
            progress.release(y + 1 < to_.height ? reduction_->first_needed(y + 1)
                                                : reduction_->rows_needed(y));
          }
        }
        if (mark) mark->apply(out, begin, end);
        rows.clear();
        for (std::uint32_t y = begin; y < end; ++y) rows.push_back(out.at(y));
        writer.write(rows.data(), end - begin);
        if (!reduction_) progress.release(end);
        begin = end;
      }
      bytes_ = writer.finish();
    } catch (...) {
      failure_ = std::current_exception();
      progress.stop();
    }
  }

  std::vector<std::uint8_t> result() {
    if (failure_) {
      try {
        std::rethrow_exception(failure_);
      } catch (const MediaError& e) {
        throw EncodeError(to_, e.what());
      }
    }
    return std::move(bytes_);
  }

 private:
  const ImageSize to_;
  const RowWindow decoded_;
  Image out_;  // the output band being finished
  const int quality_;
  const std::optional<std::string>& label_;
  const bool show_logo_;
  std::optional<StreamingAreaReduction> reduction_;
  std::vector<std::uint8_t> bytes_;
  std::exception_ptr failure_;
};

}  // namespace

EncodedRows export_jpeg_in_bands(Bytes jpeg, std::uint32_t max_width, int quality,
                                 const std::optional<std::string>& label, bool show_logo) {
  JpegRowReader reader(jpeg, 3, [max_width](ImageSize full) { return width_bound_size(full, max_width); });
  const ImageSize from = reader.size(), to = width_bound_size(reader.full(), max_width);

  // Source rows the ring must hold so that neither side can wait for the other forever.
  const std::uint32_t window = from == to ? 1 : StreamingAreaReduction::widest_window(from.height, to.height);
  Image ring = Image::uninitialised(from.width, std::min(from.height, window + 3 * kBandRows), 3);
  Finisher finisher(from, to, ring.window(), quality, label, show_logo);
  Progress progress(ring.height);
  std::vector<std::uint8_t*> rows(kBandRows);
  {
    // The helper reports its own failures through the finisher; a failure here stops it.
    std::jthread helper([&] { finisher.run(progress); });
    try {
      while (reader.rows_read() < from.height) {
        const std::uint32_t at = reader.rows_read(), n = std::min(kBandRows, from.height - at);
        if (!progress.wait_for_room(at + n)) break;
        for (std::uint32_t i = 0; i < n; ++i) rows[i] = ring.window().at(at + i);
        reader.read(rows.data(), n);
        progress.publish(at + n);
      }
      if (!progress.stopped()) reader.finish();
    } catch (...) {
      progress.stop();
      throw;  // the helper is joined on the way out
    }
  }
  return {finisher.result(), to};
}

}  // namespace pelgo::media
