// An uncompressed BMP file read a slice of rows at a time, for making thumbnails without
// holding the picture: the rows go to a feed as they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/core/input_file.h"
#include "graphics/core/limits.h"
#include "graphics/core/pixel_format.h"
#include "graphics/core/row_source.h"

namespace velmora::graphics {

class BmpRowSource : public RowSource {
 public:
  // The file when its pixel array is uncompressed rows of 1, 4, 8, 24 or 32 bits without masks
  // and its headers read as TBitmap::LoadFromFile reads them; otherwise (another layout, a
  // header fault, a file that cannot be opened) null, and the caller loads the file whole,
  // which reports any fault in its own words.
  static std::unique_ptr<BmpRowSource> Open(const std::string& path, const ReadLimits& limits);

  // Blue-green-red pixels (four bytes for 32 bits, the fourth meaning nothing); a 1-bit
  // picture gives its bits too.
  RowShape Shape() const override;
  // Reads the rows in file order and gives the feed those it wants. Fails with
  // kStreamReadError when the file has become shorter than its pixel array, as loading it
  // whole does. The file is read once: a second call reads nothing.
  void FeedRows(RowFeed& feed) const override;

 private:
  BmpRowSource(const std::string& path, const ReadLimits& limits) : file_(path, limits) {}

  mutable InputFile file_;
  int width_ = 0;
  int height_ = 0;
  bool bottomUp_ = true;
  int bitCount_ = 0;
  std::vector<std::uint32_t> palette_;  // 256 packed colours; missing entries are black
  std::uint64_t pixelOffset_ = 0;
  std::size_t strideBytes_ = 0;
};

}  // namespace velmora::graphics
