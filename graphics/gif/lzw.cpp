// Every string of the code table has already been written once, to the output or (a
// single colour) to a fixed table of the 256 indices, so an entry is kept as where that
// copy lies and how long it is, and a code is decoded by copying those bytes. No prefix
// chain is ever walked, so a damaged table cannot make the decoder loop or grow a stack:
// each code costs one copy of at most kLzwMaxCodes bytes, and a copy never reaches past
// what has been written.
#include "graphics/gif/lzw.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics {
namespace {

struct Entry {
  const std::uint8_t* bytes = nullptr;
  std::size_t length = 0;  // 0: the clear code, the end code, or a literal that names no colour
};

// Each index followed by 16 bytes of slack: strings up to 16 bytes are copied 16 at a time.
constexpr std::array<std::uint8_t, 256 + 16> kLiterals = [] {
  std::array<std::uint8_t, 256 + 16> bytes{};
  for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return bytes;
}();

// Both halves are loaded before either is stored, so a source that ends where the
// destination begins is read before it is written over.
inline void Copy16(std::uint8_t* to, const std::uint8_t* from) {
  std::uint64_t a, b;
  std::memcpy(&a, from, 8);
  std::memcpy(&b, from + 8, 8);
  std::memcpy(to, &a, 8);
  std::memcpy(to + 8, &b, 8);
}

// Low bits first, as GIF packs its codes, read straight out of the sub-blocks; refilled
// eight bytes at a time where the current sub-block has them.
class CodeReader {
 public:
  explicit CodeReader(std::span<const std::uint8_t> subBlocks) : data_(subBlocks) {}

  // False when the data ends before a whole code.
  bool Read(int width, unsigned& code) {
    if (count_ < width) {
      Refill();
      if (count_ < width) return false;
    }
    code = static_cast<unsigned>(bits_) & ((1u << width) - 1);
    bits_ >>= width;
    count_ -= width;
    return true;
  }

 private:
  void Refill() {
    while (count_ <= 56) {
      if (pos_ == blockEnd_ && !NextBlock()) return;
      if (blockEnd_ - pos_ >= 8) {
        // Takes whole bytes up to 56 bits or more; the bytes shifted out are read again.
        std::uint64_t word;
        std::memcpy(&word, data_.data() + pos_, 8);  // the byte order of x86 and ARM: low byte first
        bits_ |= word << count_;
        pos_ += static_cast<std::size_t>((63 - count_) >> 3);
        count_ |= 56;
        return;
      }
      bits_ |= std::uint64_t{data_[pos_++]} << count_;
      count_ += 8;
    }
  }

  // Past the empty sub-block, or the end of the bytes, pos_ stays at blockEnd_ for good, so
  // that Refill never measures a block that has ended.
  bool NextBlock() {
    if (ended_) return false;
    const std::size_t size = pos_ < data_.size() ? data_[pos_++] : 0;
    blockEnd_ = pos_ + std::min(size, data_.size() - pos_);
    if (blockEnd_ == pos_) ended_ = true;
    return !ended_;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::size_t blockEnd_ = 0;
  bool ended_ = false;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace

std::size_t DecodeLzw(std::span<const std::uint8_t> subBlocks, int minCodeSize, int colorCount,
                      std::span<std::uint8_t> out) {
  // 11 is the largest size whose first codes still fit in 12 bits.
  if (minCodeSize < 1 || minCodeSize > kLzwMaxCodeBits - 1) throw PictureError(msg::kGifInvalidData);
  const unsigned clearCode = 1u << minCodeSize;
  const unsigned endCode = clearCode + 1;
  const unsigned literalLimit = static_cast<unsigned>(std::clamp(colorCount, 0, static_cast<int>(clearCode)));

  std::array<Entry, kLzwMaxCodes> table;
  for (unsigned code = 0; code < clearCode + 2; ++code) {
    table[code] = code < literalLimit ? Entry{&kLiterals[code], 1} : Entry{};
  }
  CodeReader reader(subBlocks);
  int width = minCodeSize + 1;
  unsigned next = clearCode + 2;
  bool havePrevious = false;
  std::size_t previousOffset = 0, previousLength = 0;

  std::uint8_t* const base = out.data();
  const std::size_t total = out.size();
  std::size_t pos = 0;
  while (pos < total) {
    unsigned code;
    if (!reader.Read(width, code)) break;
    const std::size_t room = total - pos;
    std::size_t length;
    if (code < next) {
      const Entry entry = table[code];
      length = entry.length;
      if (length == 0) {
        if (code == clearCode) {
          width = minCodeSize + 1;
          next = clearCode + 2;
          havePrevious = false;
          continue;
        }
        if (code == endCode) break;
        throw PictureError(msg::kGifInvalidData);  // a literal that names no colour
      }
      // An entry's bytes end at or before pos, so they never overlap what is written.
      if (length <= 16 && room >= 16) {
        Copy16(base + pos, entry.bytes);  // the bytes past length are written over later
      } else {
        std::memcpy(base + pos, entry.bytes, std::min(length, room));
      }
    } else if (code == next && havePrevious) {
      // The string being defined: the previous one and its own first byte.
      length = previousLength + 1;
      if (length <= 16 && room >= 16) {
        Copy16(base + pos, base + previousOffset);
      } else {
        std::memcpy(base + pos, base + previousOffset, std::min(previousLength, room));
      }
      if (length <= room) base[pos + previousLength] = base[previousOffset];
    } else if (code == next) {
      throw PictureError(msg::kGifCircularEntry);
    } else {
      throw PictureError(msg::kGifInvalidData);
    }

    // A full table takes no more entries; the codes go on at 12 bits until a clear code.
    if (havePrevious && next < static_cast<unsigned>(kLzwMaxCodes)) {
      table[next] = Entry{base + previousOffset, previousLength + 1};
      ++next;
    }
    // The next code may name the entry about to be defined, so it needs the bits of next.
    // With a minimum code size of 1 that is already so after the first code.
    if (next >= (1u << width) && width < kLzwMaxCodeBits) ++width;
    havePrevious = true;
    previousOffset = pos;
    previousLength = length;
    pos += std::min(length, room);
  }
  return pos;
}

}  // namespace velmora::graphics
