// The rows of one decoded picture as whatever is made from them receives them: both
// thumbnails, the reference of the quality figures, several thumbnails of other sizes. A
// reader decodes each row once and a RowFeed hands it to every consumer that wants it, so
// that one decode serves any number of consumers and the picture need never be held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::graphics {

// What every row of a picture holds; fixed before the first row.
struct RowShape {
  int width = 0, height = 0;
  // 3: blue, green, red; 4: blue, green, red and a fourth byte.
  int bytesPerPixel = 3;
  // The fourth byte is straight alpha (0 transparent, 255 opaque); otherwise it means nothing.
  bool alpha = false;
  // Each row comes with a mask: one bit per pixel, the leftmost in the high bit, set where the
  // pixel is transparent (a PNG's transparent colour; a GIF's background).
  bool masked = false;
  // A picture of 1 bit per pixel: each row comes with its bits (the leftmost pixel in the high
  // bit) besides its colours, which are bitColors[bit], packed blue low.
  bool bits = false;
  std::uint32_t bitColors[2] = {0, 0};

  std::size_t PixelBytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel); }
  std::size_t BitRowBytes() const { return (static_cast<std::size_t>(width) + 7) / 8; }
};

// Row y of the picture. The spans are checked against the shape once, by the feed: pixels
// holds exactly width x bytesPerPixel bytes, mask and bits exactly BitRowBytes() where the
// shape has them and nothing otherwise.
struct PictureRow {
  int y = 0;
  std::span<const std::uint8_t> pixels;
  std::span<const std::uint8_t> mask;
  std::span<const std::uint8_t> bits;
};

class RowConsumer {
 public:
  virtual ~RowConsumer() = default;
  // Whether the consumer reads row y; a row no consumer reads need not be converted.
  virtual bool Wants(int y) const = 0;
  // The last row the consumer reads (-1 for none): a reader may stop decoding after the last
  // row its consumers read. A consumer that stands for the conversion of the whole picture
  // wants every row, so that damage anywhere fails it as the conversion would.
  virtual int LastWantedRow() const = 0;
  // A wanted row. Every wanted row comes once, all in increasing or all in decreasing order.
  virtual void Take(const PictureRow& row) = 0;
  // Setting up that may be done before the first row, on the thread that will take the rows:
  // a relay asks for it as its thread starts, beside the feeding thread's own setting up. A
  // consumer not behind a relay is not asked, and sets itself up at its first row.
  virtual void Prepare() {}

 protected:
  RowConsumer() = default;
  RowConsumer(const RowConsumer&) = default;
  RowConsumer& operator=(const RowConsumer&) = default;
};

}  // namespace velmora::graphics
