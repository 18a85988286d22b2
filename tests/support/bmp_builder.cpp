/*
 * Assembles a BMP file in memory from a picture description. The setters only store values and
 * return the builder, so different setters can be chained in any order; Build then derives the
 * sizes, offsets and codes that were not set and writes file header, info header, masks, colour
 * table, gap and pixels in that order. The single-field overrides change just the number written:
 * the layout still follows the constructor's width, height and bit count, which is how a file
 * comes to contradict itself.
 */
#include "support/bmp_builder.h"

#include <utility>

namespace velmora::test {
namespace {

// Keeps the low 16 bits and drops the rest, so a height of -2 in a core header is written as
// 0xFFFE.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Spreads the greys evenly from 0 to 255: 2 bits give 0, 85, 170, 255, and 4 bits go up in steps
// of 17. bitCount must be 1 to 8; at 0 the division would be by zero.
std::vector<graphics::TRgb> GreyRamp(int bitCount) {
  const int colours = 1 << bitCount;
  std::vector<graphics::TRgb> ramp;
  for (int i = 0; i < colours; ++i) {
    const auto v = static_cast<std::uint8_t>(i * 255 / (colours - 1));
    ramp.push_back({v, v, v});
  }
  return ramp;
}

}  // namespace

BmpBuilder::BmpBuilder(int width, int height, int bitCount) : width_(width), height_(height), bitCount_(bitCount) {}

BmpBuilder& BmpBuilder::Header(BmpHeader header) {
  header_ = header;
  return *this;
}
BmpBuilder& BmpBuilder::TopDown() {
  topDown_ = true;
  return *this;
}
BmpBuilder& BmpBuilder::Palette(std::vector<graphics::TRgb> colours) {
  palette_ = std::move(colours);
  return *this;
}
BmpBuilder& BmpBuilder::ColoursUsed(std::uint32_t count) {
  coloursUsed_ = count;
  return *this;
}
BmpBuilder& BmpBuilder::Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                              std::optional<std::uint32_t> alpha) {
  masks_ = std::array<std::uint32_t, 4>{red, green, blue, alpha.value_or(0)};
  // An alpha mask of 0 and no alpha mask store the same number, so this flag keeps them apart; it
  // decides between 12 and 16 mask bytes after an Info header.
  alphaMask_ = alpha.has_value();
  return *this;
}
BmpBuilder& BmpBuilder::Pixels(std::vector<std::uint32_t> values) {
  pixels_ = std::move(values);
  return *this;
}
BmpBuilder& BmpBuilder::Pixels(const std::function<std::uint32_t(int x, int y)>& value) {
  // Values from an earlier call would otherwise stay in front and be used instead of the new ones.
  pixels_.clear();
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) pixels_.push_back(value(x, y));
  }
  return *this;
}
BmpBuilder& BmpBuilder::Rle(std::vector<std::uint8_t> stream) {
  rle_ = std::move(stream);
  return *this;
}
BmpBuilder& BmpBuilder::Compression(std::uint32_t code) {
  compression_ = code;
  return *this;
}
BmpBuilder& BmpBuilder::Planes(std::uint16_t planes) {
  planes_ = planes;
  return *this;
}
BmpBuilder& BmpBuilder::RawHeight(std::int32_t height) {
  rawHeight_ = height;
  return *this;
}
BmpBuilder& BmpBuilder::RawWidth(std::int32_t width) {
  rawWidth_ = width;
  return *this;
}
BmpBuilder& BmpBuilder::PixelOffset(std::uint32_t offset) {
  pixelOffset_ = offset;
  return *this;
}
BmpBuilder& BmpBuilder::GapBeforePixels(std::size_t bytes) {
  gap_ = bytes;
  return *this;
}

std::vector<std::uint8_t> BmpBuilder::PixelArray() const {
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits need 9 bytes and take (72 + 31)
  // / 32 * 4 = 12. The zero fill supplies the padding and the clear bits that the |= below relies
  // on.
  const std::size_t stride = (static_cast<std::size_t>(width_) * bitCount_ + 31) / 32 * 4;
  std::vector<std::uint8_t> out(stride * static_cast<std::size_t>(height_), 0);
  for (int r = 0; r < height_; ++r) {
    // r counts rows in the file, y rows in the picture. Bottom-up, file row 0 holds picture row
    // height_ - 1.
    const int y = topDown_ ? r : height_ - 1 - r;
    std::uint8_t* row = out.data() + static_cast<std::size_t>(r) * stride;
    for (int x = 0; x < width_; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
      // A list that is too short is filled up with zeros, so a test may give just the first
      // pixels.
      const std::uint32_t v = i < pixels_.size() ? pixels_[i] : 0;
      switch (bitCount_) {
        case 1:
        case 2:
        case 4:
        case 8: {
          const int perByte = 8 / bitCount_;
          // The leftmost pixel takes the highest bits. With 2 bits, x = 5 goes to byte 1 with
          // shift 8 - 2 * 2 = 4. The value is cut to its bit count, or it would spill into its
          // neighbours.
          const int shift = 8 - bitCount_ * (x % perByte + 1);
          row[x / perByte] |= static_cast<std::uint8_t>((v & ((1u << bitCount_) - 1)) << shift);
          break;
        }
        case 16:
          row[2 * x] = static_cast<std::uint8_t>(v);
          row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        case 24:
          row[3 * x] = static_cast<std::uint8_t>(v);
          row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
          break;
        case 32:
          for (int b = 0; b < 4; ++b) row[4 * x + b] = static_cast<std::uint8_t>(v >> (8 * b));
          break;
        default: break;  // a bit count no reader knows: the array stays zero
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> BmpBuilder::Build() const {
  const auto headerSize = static_cast<std::uint32_t>(header_);
  const bool core = header_ == BmpHeader::Core;
  const bool os2 = core || header_ == BmpHeader::Os2Short || header_ == BmpHeader::Os2;

  std::vector<graphics::TRgb> palette;
  if (palette_) {
    palette = *palette_;
  } else if (bitCount_ >= 1 && bitCount_ <= 8) {
    palette = GreyRamp(bitCount_);
  }
  // The bit count is tested first, which keeps the shift small. A full table is announced as 0
  // colours: 256 colours at 8 bits write 0, 3 colours write 3.
  const bool fullPalette = bitCount_ <= 8 && palette.size() == (std::size_t{1} << bitCount_);
  const std::uint32_t coloursUsed = coloursUsed_.value_or(fullPalette ? 0 : static_cast<std::uint32_t>(palette.size()));

  std::uint32_t compression = bmp_compression::kRgb;
  // A run-length stream takes precedence over masks when both are set.
  if (rle_) {
    compression = bitCount_ == 4           ? bmp_compression::kRle4
                  : bitCount_ == 24 && os2 ? bmp_compression::kOs2Rle24
                                           : bmp_compression::kRle8;
  } else if (masks_) {
    compression =
        alphaMask_ && header_ == BmpHeader::Info ? bmp_compression::kAlphaBitfields : bmp_compression::kBitfields;
  }
  // Replaces the code in the header only; the choice between stream and pixel array does not look
  // at it.
  compression = compression_.value_or(compression);

  const std::vector<std::uint8_t> pixels = rle_ ? *rle_ : PixelArray();
  // Only an Info header is followed by separate masks; V2 and larger headers hold them inside.
  const std::size_t maskBytes = masks_ && header_ == BmpHeader::Info ? (alphaMask_ ? 16 : 12) : 0;
  const std::size_t paletteBytes = palette.size() * (core ? 3 : 4);
  // For a 3 by 2 picture of 24 bits with an Info header this is 14 + 40 = 54, and the file is 54 +
  // 24 = 78 bytes long. The parts written below must add up to the same sum.
  const std::size_t offset = 14 + headerSize + maskBytes + paletteBytes + gap_;
  const std::size_t fileSize = offset + pixels.size();

  std::vector<std::uint8_t> out{'B', 'M'};
  PutU32(out, static_cast<std::uint32_t>(fileSize));
  PutU32(out, 0);
  // An override leaves the pixels where they are; only the pointer to them changes.
  PutU32(out, pixelOffset_.value_or(static_cast<std::uint32_t>(offset)));

  const std::size_t headerStart = out.size();
  const std::int32_t height = rawHeight_.value_or(topDown_ ? -height_ : height_);
  const std::int32_t width = rawWidth_.value_or(width_);
  PutU32(out, headerSize);
  if (core) {
    PutU16(out, static_cast<std::uint32_t>(width));
    PutU16(out, static_cast<std::uint32_t>(height));
  } else {
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));
  }
  PutU16(out, planes_);
  PutU16(out, static_cast<std::uint32_t>(bitCount_));
  // The core and short OS/2 headers end here, at 12 and 16 bytes, so compression and colours-used
  // settings have no effect on them.
  if (headerSize >= 40) {
    PutU32(out, compression);
    PutU32(out, static_cast<std::uint32_t>(pixels.size()));
    PutU32(out, 2835);  // 72 dots per inch
    PutU32(out, 2835);
    PutU32(out, coloursUsed);
    PutU32(out, 0);
  }
  const std::array<std::uint32_t, 4> masks = masks_.value_or(std::array<std::uint32_t, 4>{});
  // The 64-byte OS/2 header is large enough but has other fields at this place, which stay zero.
  if (!os2 && headerSize >= 52) {
    for (int c = 0; c < 3; ++c) PutU32(out, masks[c]);
    if (headerSize >= 56) PutU32(out, masks[3]);
    if (headerSize >= 108) PutU32(out, 0x73524742);  // colour space "sRGB"; end points and gammas stay 0
  }
  // Zero-fills the fields not written above. No header kind has more bytes written than its size,
  // so nothing is cut off.
  out.resize(headerStart + headerSize, 0);
  // Must follow the resize: PutU32Le overwrites existing bytes and does not extend the vector.
  if (header_ == BmpHeader::V5) PutU32Le(out, headerStart + 108, 4);  // rendering intent: pictures

  if (maskBytes > 0) {
    for (std::size_t c = 0; c < maskBytes / 4; ++c) PutU32(out, masks[c]);
  }
  // Entries are blue, green, red, with a fourth zero byte except in a core file; paletteBytes
  // counts on the same 3 or 4.
  for (const auto& colour : palette) {
    out.push_back(colour.b);
    out.push_back(colour.g);
    out.push_back(colour.r);
    if (!core) out.push_back(0);
  }
  out.resize(out.size() + gap_, 0);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// Uses at(), so an offset past the end throws std::out_of_range instead of growing the file.
void PutU16Le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
  bytes.at(offset) = static_cast<std::uint8_t>(value);
  bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void PutU32Le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  PutU16Le(bytes, offset, static_cast<std::uint16_t>(value));
  PutU16Le(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace velmora::test
