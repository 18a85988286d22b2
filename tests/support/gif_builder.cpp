/*
 * Builds GIF files byte by byte, with its own LZW encoder. Each block method appends to one shared
 * byte list, so blocks stand in the file in the order of the calls, while Bytes puts the
 * signature, screen size and global colour table in front. An image without its own colour table
 * takes its code size from the global table as it is at that moment, so GlobalColorTable has to be
 * called before Image. The end marker is written only by Trailer, which lets a test leave it out.
 */
#include "support/gif_builder.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::test {
namespace {

// Packs codes of varying width with the lowest bit first. Fewer than 8 bits wait in bits_ between
// calls. Codes 4, 1, 5 of 3 bits each make 0x14C, written as 0x4C, 0x01. A code must fit its
// width, since extra high bits would run into the next code.
class BitWriter {
 public:
  void Put(unsigned code, int width) {
    bits_ |= std::uint64_t{code} << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  // Pads the last byte with zero bits and moves the bytes out, so it is called once, at the end.
  std::vector<std::uint8_t> Finish() {
    if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
    bits_ = 0;
    count_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

void PutU16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Finds the exponent a GIF stores for a table of 2 << bits entries: 5 colours give 2, meaning 8
// entries. Tables of 0 to 2 colours give 0.
int TableSizeBits(std::size_t entries) {
  int bits = 0;
  while ((std::size_t{2} << bits) < entries) ++bits;
  if (bits > 7) throw std::invalid_argument("a GIF colour table holds at most 256 entries");
  return bits;
}

// The table is padded to the size its flag bits announce, because a reader takes that many
// entries: 5 colours are written as 8 entries, 24 bytes.
void PutColorTable(std::vector<std::uint8_t>& out, const std::vector<graphics::TRgb>& colors) {
  const std::size_t entries = std::size_t{2} << TableSizeBits(colors.size());
  for (std::size_t i = 0; i < entries; ++i) {
    const graphics::TRgb c = i < colors.size() ? colors[i] : graphics::TRgb{};
    out.insert(out.end(), {c.r, c.g, c.b});
  }
}

// Reorders rows into the four interlace passes; a height of 5 gives rows 0, 4, 2, 1, 3. The
// indices must hold width * height values, as the row iterators are not checked.
std::vector<std::uint8_t> InterlacedOrder(const std::vector<std::uint8_t>& indices, int width, int height) {
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  std::vector<std::uint8_t> out;
  out.reserve(indices.size());
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) {
      const auto row = indices.begin() + static_cast<std::ptrdiff_t>(y) * width;
      out.insert(out.end(), row, row + width);
    }
  }
  return out;
}

}  // namespace

// Codes the indices as GIF LZW: it extends the current string while the table knows it, then
// writes its code and enters the string plus one index. With minCodeSize 2, clear is 4, end is 5
// and the first entry is 6. Indices must lie below the clear code, or they would read as control
// codes. Empty input gives only the control codes that the options ask for.
std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> indices, int minCodeSize, const LzwOptions& options) {
  const unsigned clearCode = 1u << minCodeSize, endCode = clearCode + 1;
  // (prefix code, next index) -> code; an entry counts only with the current generation, so
  // neither a new call nor a clear code has to wipe the tables.
  thread_local std::vector<std::uint16_t> codes(4096 * 256);
  thread_local std::vector<std::uint32_t> generation(4096 * 256, 0);
  thread_local std::uint32_t current = 0;
  // Raised before the first lookup, so the zeros in a fresh generation table match nothing.
  ++current;
  BitWriter out;
  int width = minCodeSize + 1;
  unsigned next = clearCode + 2;
  auto reset = [&] {
    ++current;
    width = minCodeSize + 1;
    next = clearCode + 2;
  };
  if (options.leadingClear) out.Put(clearCode, width);
  if (!indices.empty()) {
    unsigned prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
      // The prefix stays below 4096 and the index below 256, so the key always fits the tables.
      const std::size_t key = std::size_t{prefix} * 256 + indices[i];
      if (generation[key] == current) {
        prefix = codes[key];
        continue;
      }
      out.Put(prefix, width);
      // With minCodeSize 2, entries 6 and 7 leave the width at 3 bits, and entering 8 raises it to
      // 4. Once 4096 codes exist, either a clear code starts the table afresh or the full table
      // stays in use at 12 bits.
      if (next < 4096) {
        codes[key] = static_cast<std::uint16_t>(next);
        generation[key] = current;
        // The decoder adds this entry one code later, so the width grows once the entry
        // just assigned needs it.
        if (next == (1u << width) && width < 12) ++width;
        ++next;
      } else if (options.clearWhenFull) {
        // Written at the old width, before reset narrows it, because the decoder still reads 12
        // bits here.
        out.Put(clearCode, width);
        reset();
      }
      // This index is not yet part of any written code, so it starts the next string, also after a
      // clear.
      prefix = indices[i];
    }
    out.Put(prefix, width);
  }
  if (options.endCode) {
    // The end code follows the last entry the decoder adds, which may widen the codes.
    if (!indices.empty() && next < 4096 && next == (1u << width) && width < 12) ++width;
    out.Put(endCode, width);
  }
  return out.Finish();
}

// The caller chooses each width, so a stream need not follow the width rules of LzwEncode.
std::vector<std::uint8_t> PackCodes(const std::vector<std::pair<unsigned, int>>& codesAndWidths) {
  BitWriter out;
  for (const auto& [code, width] : codesAndWidths) out.Put(code, width);
  return out.Finish();
}

// Puts a length byte before each piece: 600 bytes at blockSize 255 become pieces of 255, 255 and
// 90. blockSize must be 1 to 255, as 0 would never advance and more would not fit the length byte.
// Empty data gives just the terminator, if asked for.
std::vector<std::uint8_t> SubBlocks(std::span<const std::uint8_t> data, std::size_t blockSize, bool terminate) {
  std::vector<std::uint8_t> out;
  for (std::size_t pos = 0; pos < data.size(); pos += blockSize) {
    const std::size_t n = std::min(blockSize, data.size() - pos);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(pos + n));
  }
  if (terminate) out.push_back(0);
  return out;
}

GifBuilder& GifBuilder::Version(std::string version) {
  version_ = std::move(version);
  return *this;
}

GifBuilder& GifBuilder::GlobalColorTable(std::vector<graphics::TRgb> colors) {
  globalColorTable_ = std::move(colors);
  return *this;
}

GifBuilder& GifBuilder::Background(int index) {
  background_ = index;
  return *this;
}

GifBuilder& GifBuilder::GraphicControl(int disposal, int delayCs, std::optional<int> transparentIndex, int blockSize) {
  blocks_.insert(blocks_.end(), {0x21, 0xF9, static_cast<std::uint8_t>(blockSize)});
  std::vector<std::uint8_t> body;
  // Disposal sits above bit 1 and bit 0 says whether the transparent index counts: disposal 2 with
  // an index gives 9.
  body.push_back(static_cast<std::uint8_t>((disposal << 2) | (transparentIndex ? 1 : 0)));
  PutU16(body, delayCs);
  body.push_back(static_cast<std::uint8_t>(transparentIndex.value_or(0)));
  // Cuts or extends the usual four bytes to blockSize, so the length byte agrees with the data
  // even for an odd size.
  body.resize(static_cast<std::size_t>(blockSize), 0);
  blocks_.insert(blocks_.end(), body.begin(), body.end());
  blocks_.push_back(0);
  return *this;
}

GifBuilder& GifBuilder::Comment(const std::string& text) {
  blocks_.insert(blocks_.end(), {0x21, 0xFE});
  const auto data = SubBlocks(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  blocks_.insert(blocks_.end(), data.begin(), data.end());
  return *this;
}

// Keeps the caller's sub-block boundaries. Each block may hold up to 255 bytes, and an empty one
// would already end the chain.
GifBuilder& GifBuilder::Application(const std::string& id, const std::vector<std::vector<std::uint8_t>>& subBlocks) {
  blocks_.insert(blocks_.end(), {0x21, 0xFF, static_cast<std::uint8_t>(id.size())});
  blocks_.insert(blocks_.end(), id.begin(), id.end());
  for (const auto& block : subBlocks) {
    blocks_.push_back(static_cast<std::uint8_t>(block.size()));
    blocks_.insert(blocks_.end(), block.begin(), block.end());
  }
  blocks_.push_back(0);
  return *this;
}

// The count is stored low byte first: 300 gives 1, 0x2C, 0x01. A count of 0 means looping forever.
GifBuilder& GifBuilder::Looping(int count) {
  return Application("NETSCAPE2.0", {{1, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)}});
}

GifBuilder& GifBuilder::PlainText(const std::string& text, int blockSize) {
  blocks_.insert(blocks_.end(), {0x21, 0x01, static_cast<std::uint8_t>(blockSize)});
  std::vector<std::uint8_t> header{0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0};
  header.resize(static_cast<std::size_t>(blockSize), 0);
  blocks_.insert(blocks_.end(), header.begin(), header.end());
  const auto data = SubBlocks(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  blocks_.insert(blocks_.end(), data.begin(), data.end());
  return *this;
}

GifBuilder& GifBuilder::Image(const GifFrameSpec& image) {
  blocks_.push_back(0x2C);
  PutU16(blocks_, image.left);
  PutU16(blocks_, image.top);
  PutU16(blocks_, image.width);
  PutU16(blocks_, image.height);
  std::uint8_t flags = image.interlaced ? 0x40 : 0;
  if (!image.localColorTable.empty())
    flags |= static_cast<std::uint8_t>(0x80 | TableSizeBits(image.localColorTable.size()));
  blocks_.push_back(flags);
  if (!image.localColorTable.empty()) PutColorTable(blocks_, image.localColorTable);

  const auto& table = image.localColorTable.empty() ? globalColorTable_ : image.localColorTable;
  // Two colours would need 1 bit, but GIF image data starts at a code size of 2; 5 colours give 3.
  const int minCodeSize = image.minCodeSize ? *image.minCodeSize : std::max(2, TableSizeBits(table.size()) + 1);
  blocks_.push_back(static_cast<std::uint8_t>(minCodeSize));
  std::vector<std::uint8_t> data;
  // Raw data replaces the LZW stream but is still cut into sub-blocks below.
  if (image.rawData) {
    data = *image.rawData;
  } else {
    const auto order = image.interlaced ? InterlacedOrder(image.indices, image.width, image.height) : image.indices;
    data = LzwEncode(order, minCodeSize, image.lzw);
  }
  const auto blocks = SubBlocks(data, image.subBlockSize, image.terminateData);
  blocks_.insert(blocks_.end(), blocks.begin(), blocks.end());
  return *this;
}

// Appends the bytes as they are, with no length or terminator added.
GifBuilder& GifBuilder::Raw(const std::vector<std::uint8_t>& bytes) {
  blocks_.insert(blocks_.end(), bytes.begin(), bytes.end());
  return *this;
}

GifBuilder& GifBuilder::Trailer() {
  blocks_.push_back(0x3B);
  return *this;
}

std::vector<std::uint8_t> GifBuilder::Bytes() const {
  std::vector<std::uint8_t> out{'G', 'I', 'F'};
  out.insert(out.end(), version_.begin(), version_.end());
  PutU16(out, width_);
  PutU16(out, height_);
  const bool global = !globalColorTable_.empty();
  // The low three bits must match the padded table that PutColorTable writes; without a table the
  // top bit stays clear.
  out.push_back(global ? static_cast<std::uint8_t>(0x80 | 0x70 | TableSizeBits(globalColorTable_.size())) : 0x70);
  out.push_back(static_cast<std::uint8_t>(background_));
  out.push_back(0);
  if (global) PutColorTable(out, globalColorTable_);
  out.insert(out.end(), blocks_.begin(), blocks_.end());
  return out;
}

// The factors are odd, so each channel alone differs for the first 256 values of i; 256 gives the
// same colour as 0.
std::vector<graphics::TRgb> DistinctColors(int n) {
  std::vector<graphics::TRgb> colors;
  for (int i = 0; i < n; ++i) {
    colors.push_back(graphics::TRgb{static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 91),
                                    static_cast<std::uint8_t>(i * 151)});
  }
  return colors;
}

}  // namespace velmora::test
