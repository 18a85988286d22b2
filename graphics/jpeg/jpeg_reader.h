// libjpeg-turbo behind three calls: the header, the whole picture, and only the pixels that
// a nearest-neighbour pick reads. Failures are PictureError "JPEG error #%d" with the
// library's message number; the library's warnings (data that ends early, a bad Huffman
// code) are not failures, its own recovery stands.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"
#include "graphics/core/row_feed.h"

namespace velmora::graphics {

// A progressive picture may hold any number of scans, each a pass over all of its
// coefficients: a few bytes per scan could keep the decoder busy for minutes.
inline constexpr int kMaxJpegScans = 500;

struct JpegHeader {
  int width = 0;  // full scale
  int height = 0;
  bool grey = false;  // decodes to pf8bit with a grey ramp; every other picture to pf24bit
};

// The check of a file's first bytes that the library makes first: a file that does not begin
// with the start-of-image marker fails with the library's own error, before the rest of
// it is read.
void CheckJpegStart(std::span<const std::uint8_t> start, const ReadLimits& limits);

// Reads the markers up to the first scan. data must not be empty.
JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data);

// Both decodes check the picture against limits before anything is allocated for it.
//
// The whole picture at full scale with the library's best-quality settings (accurate integer
// IDCT, smooth upsampling): pf24bit, or pf8bit with a grey ramp palette for a grey picture.
// CMYK and YCCK pictures come out as RGB.
void DecodeJpeg(std::span<const std::uint8_t> data, TBitmap& out, const ReadLimits& limits = {});

// The picture as DecodeJpeg decodes it, row by row: every row the feed wants, top to bottom,
// as blue-green-red pixels (a grey picture's level three times), with the values DecodeJpeg
// gives them; the picture is never held whole. When the feed wants every row up to its last,
// all of them are decoded and the failures are DecodeJpeg's; otherwise the rows between
// wanted ones are skipped. The rows below the last wanted one are never read.
void DecodeJpegRows(std::span<const std::uint8_t> data, RowFeed& feed, const ReadLimits& limits = {});

// Entry i is (i, i, i).
std::vector<TRgb> GreyRampPalette();

}  // namespace velmora::graphics
