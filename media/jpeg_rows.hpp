#pragma once
// JPEG decoding and encoding a few rows at a time through libjpeg's scanline interface, so that
// an export can reduce and encode rows while later ones are still being decoded.
#include <cstdint>
#include <memory>
#include <vector>

#include "media/codecs.hpp"

namespace pelgo::media {

// Decodes at the smallest DCT scale (1/8, 1/4, 1/2) that still leaves the size the rule asks for;
// every limit is checked before the first row is allocated. Output is RGB, or RGB with an opaque
// alpha for 4 channels. Throws MediaError.
class JpegRowReader {
 public:
  JpegRowReader(Bytes data, int channels, const ShrinkRule& rule);
  ~JpegRowReader();
  JpegRowReader(const JpegRowReader&) = delete;
  JpegRowReader& operator=(const JpegRowReader&) = delete;

  ImageSize full() const;
  // The size the rows come out at.
  ImageSize size() const;
  std::uint32_t rows_read() const;
  // Decodes the next `count` rows (no more than are left) into `rows`, one pointer a row.
  void read(std::uint8_t* const* rows, std::uint32_t count);
  // After the last row: refuses the picture if libjpeg had to make up or skip data.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Baseline JPEG with the standard tables scaled for `quality` (within 1..100); full chroma from
// quality 90 up. Rows are written top to bottom. Throws MediaError.
class JpegRowWriter {
 public:
  JpegRowWriter(ImageSize size, int channels, int quality);
  ~JpegRowWriter();
  JpegRowWriter(const JpegRowWriter&) = delete;
  JpegRowWriter& operator=(const JpegRowWriter&) = delete;

  void write(const std::uint8_t* const* rows, std::uint32_t count);
  // After the last row: the whole file.
  std::vector<std::uint8_t> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelgo::media
