// GIF files made in code for the reader's tests, the fuzz seeds and the benchmarks, with an
// LZW encoder of their own so that no fixture depends on the decoder under test.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "graphics/core/bitmap.h"

namespace velmora::test {

struct LzwOptions {
  bool leadingClear = true;   // a clear code before the first pixel
  bool clearWhenFull = true;  // a clear code when the table is full; otherwise codes go on at 12 bits
  bool endCode = true;        // an end code after the last pixel
};

// The frame's indices as GIF's variable-length LZW codes, packed low bits first.
std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> indices, int minCodeSize,
                                    const LzwOptions& options = {});

// Codes of the given widths packed low bits first, for hand-made faults.
std::vector<std::uint8_t> PackCodes(const std::vector<std::pair<unsigned, int>>& codesAndWidths);

// Data cut into sub-blocks of at most blockSize bytes, with the empty block that ends them.
std::vector<std::uint8_t> SubBlocks(std::span<const std::uint8_t> data, std::size_t blockSize = 255,
                                    bool terminate = true);

struct GifFrameSpec {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // width x height, rows top-down; the builder interlaces them
  bool interlaced = false;
  std::vector<graphics::TRgb> localColorTable;  // empty: no local table
  std::optional<int> minCodeSize;               // none: from the colour table's size, at least 2
  LzwOptions lzw;
  // Replaces the compressed data (before it is cut into sub-blocks).
  std::optional<std::vector<std::uint8_t>> rawData;
  bool terminateData = true;  // the empty sub-block after the data
  std::size_t subBlockSize = 255;
};

class GifBuilder {
 public:
  GifBuilder(int width, int height) : width_(width), height_(height) {}

  GifBuilder& Version(std::string version);  // "87a" or "89a"
  // Padded with black to a power of two, at least 2 entries.
  GifBuilder& GlobalColorTable(std::vector<graphics::TRgb> colors);
  GifBuilder& Background(int index);
  GifBuilder& GraphicControl(int disposal, int delayCs, std::optional<int> transparentIndex, int blockSize = 4);
  GifBuilder& Comment(const std::string& text);
  GifBuilder& Application(const std::string& id, const std::vector<std::vector<std::uint8_t>>& subBlocks);
  GifBuilder& Looping(int count);
  GifBuilder& PlainText(const std::string& text, int blockSize = 12);
  GifBuilder& Image(const GifFrameSpec& image);
  GifBuilder& Raw(const std::vector<std::uint8_t>& bytes);
  GifBuilder& Trailer();

  // The header, the screen descriptor, the global table and the blocks as added; no
  // trailer unless Trailer() was called.
  std::vector<std::uint8_t> Bytes() const;

 private:
  int width_, height_;
  std::string version_ = "89a";
  std::vector<graphics::TRgb> globalColorTable_;
  int background_ = 0;
  std::vector<std::uint8_t> blocks_;
};

// A colour table of n distinct colours: index i is (i * 37, i * 91, i * 151) mod 256.
std::vector<graphics::TRgb> DistinctColors(int n);

}  // namespace velmora::test
