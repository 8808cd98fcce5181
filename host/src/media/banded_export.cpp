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

// How many source rows are decoded, and whether either side gave up.
class Progress {
 public:
  void publish(std::uint32_t rows) {
    {
      std::lock_guard lock(mutex_);
      rows_ = rows;
    }
    changed_.notify_one();
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }
  bool stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
  }
  // False when stopped before `rows` were in.
  bool wait_for(std::uint32_t rows) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return rows_ >= rows || stopped_; });
    return rows_ >= rows;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint32_t rows_ = 0;
  bool stopped_ = false;
};

// Reduces, watermarks and encodes output rows as the source rows they need come in.
class Finisher {
 public:
  Finisher(const Image& decoded, Image& out, int quality, const std::optional<std::string>& label, bool show_logo)
      : out_(out), quality_(quality), label_(label), show_logo_(show_logo) {
    if (&decoded != &out) reduction_.emplace(decoded, out);
  }

  void run(Progress& progress) {
    try {
      const std::optional<Watermark> mark = label_ ? std::optional<Watermark>(std::in_place, ImageSize{out_.width, out_.height}, *label_, show_logo_)
                                                   : std::nullopt;
      JpegRowWriter writer({out_.width, out_.height}, out_.channels, quality_);
      std::vector<const std::uint8_t*> rows;
      for (std::uint32_t begin = 0; begin < out_.height;) {
        const std::uint32_t end = std::min(out_.height, begin + kBandRows);
        for (std::uint32_t y = begin; y < end; ++y) {
          if (!progress.wait_for(reduction_ ? reduction_->rows_needed(y) : y + 1)) return;
          if (reduction_) reduction_->compute(y);
        }
        if (mark) mark->apply(out_, begin, end);
        rows.clear();
        for (std::uint32_t y = begin; y < end; ++y) rows.push_back(out_.row(y));
        writer.write(rows.data(), end - begin);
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
        throw EncodeError({out_.width, out_.height}, e.what());
      }
    }
    return std::move(bytes_);
  }

 private:
  Image& out_;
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
  const ImageSize target = width_bound_size(reader.full(), max_width);
  Image decoded = Image::uninitialised(reader.size().width, reader.size().height, 3);
  Image reduced = target == reader.size() ? Image{} : Image::uninitialised(target.width, target.height, 3);
  Image& out = reduced.pixels.empty() ? decoded : reduced;
  std::vector<std::uint8_t*> rows(decoded.height);
  for (std::uint32_t y = 0; y < decoded.height; ++y) rows[y] = decoded.row(y);

  // Everything that can fail to allocate is in place before the second thread starts.
  Finisher finisher(decoded, out, quality, label, show_logo);
  Progress progress;
  {
    std::jthread helper([&] { finisher.run(progress); });
    try {
      while (reader.rows_read() < decoded.height && !progress.stopped()) {
        const std::uint32_t at = reader.rows_read(), n = std::min(kBandRows, decoded.height - at);
        reader.read(rows.data() + at, n);
        progress.publish(at + n);
      }
      if (!progress.stopped()) reader.finish();
    } catch (...) {
      progress.stop();
      throw;  // the helper is joined on the way out
    }
  }
  return {finisher.result(), target};
}

}  // namespace pelgo::media
