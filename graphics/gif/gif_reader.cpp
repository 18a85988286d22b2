// What the reader refuses, and what it passes over.
//
// Refused, with the text the user reads:
// - "Invalid GIF signature": the file does not begin with "GIF" (any version is read).
// - "Premature end of data": the file ends inside the header, the screen descriptor, a
//   colour table, an image descriptor or an extension block; an empty file included.
// - "Invalid GIF data": a frame with no colour table to use, a minimum code size outside
//   1..11, a code that names no table entry yet, or a pixel whose index names no entry
//   of the frame's colour table.
// - "Circular decoder table entry": a code that names the entry it would itself define
//   while there is no earlier string to define it from (first code after a clear code).
// - "Invalid extension introducer": a graphic control block whose first sub-block is not
//   4 bytes, or a plain text block whose first sub-block is not 12 bytes.
// - "Unsupported Application Extension block size": an application block whose identifier
//   sub-block is not 11 bytes.
// - "Unknown extension type": a looping application block (NETSCAPE2.0, ANIMEXTS1.0) with a
//   sub-block of a type other than 1 (loop count) or 2 (buffer size).
// Kept on purpose: docs/behaviour.md#lenient-readers
// Passed over, keeping what was read:
// - a block that begins with a byte other than an image, extension or trailer introducer:
//   reading stops there;
// - no trailer, or bytes after it; the file may end wherever a block could begin;
// - image data that ends early, by an end code or by the end of the file: the rest of the
//   frame stays uncovered (see GifFrame::decodedPixels); codes past the frame's last pixel
//   are not read;
// - a second graphic control block before one image: the first one holds;
// - extension blocks of an unknown label or application, skipped by their sub-blocks;
// - a frame of zero width or height, skipped whole; a file that ends inside it ends there;
// - frames beyond the pixel budget once the first frame is kept: reading stops before them.
#include "graphics/gif/gif_reader.h"

#include <algorithm>
#include <cstring>

#include "graphics/core/byte_reader.h"
#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/gif/lzw.h"

namespace velmora::graphics {
namespace {

constexpr std::uint8_t kImageIntroducer = 0x2C;
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kCommentLabel = 0xFE;
constexpr std::uint8_t kPlainTextLabel = 0x01;
constexpr std::uint8_t kApplicationLabel = 0xFF;

// What the interlaced order stores first: every 8th row from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

struct GraphicControl {
  int disposal = 0;
  int delayCs = 0;
  std::optional<std::uint8_t> transparentIndex;
};

std::vector<TRgb> ReadColorTable(ByteReader& in, unsigned sizeBits) {
  const std::size_t entries = std::size_t{2} << sizeBits;
  const auto bytes = in.Bytes(entries * 3);
  std::vector<TRgb> table(entries);
  for (std::size_t i = 0; i < entries; ++i) table[i] = TRgb{bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]};
  return table;
}

// Sub-blocks up to and including the empty one that ends them.
void SkipSubBlocks(ByteReader& in) {
  for (std::uint8_t size = in.U8(); size != 0; size = in.U8()) in.Skip(size);
}

// Past the sub-blocks that end at an empty one. False when the file ends inside them.
bool SkipSubBlocksToEnd(ByteReader& in) {
  while (!in.AtEnd()) {
    const std::size_t size = in.U8();
    if (size == 0) return true;
    if (in.Remaining() < size) {
      in.Skip(in.Remaining());
      return false;
    }
    in.Skip(size);
  }
  return false;
}

class GifReader {
 public:
  GifReader(std::span<const std::uint8_t> bytes, const ReadLimits& limits)
      : in_(bytes, msg::kGifPrematureEnd), limits_(limits) {}

  GifContents Read() {
    ReadHeader();
    while (!in_.AtEnd()) {
      const std::uint8_t introducer = in_.U8();
      if (introducer == kTrailer) break;
      if (introducer == kExtensionIntroducer) {
        ReadExtension();
      } else if (introducer == kImageIntroducer) {
        if (!ReadImage()) break;
      } else {
        break;
      }
    }
    return std::move(gif_);
  }

 private:
  void ReadHeader() {
    CheckGifStart(in_.Rest(), limits_);
    in_.Skip(6);  // "GIF" and the version, which is not checked
    gif_.width = in_.U16Le();
    gif_.height = in_.U16Le();
    const std::uint8_t flags = in_.U8();
    gif_.backgroundIndex = in_.U8();
    in_.U8();  // pixel aspect ratio
    if (flags & 0x80) {
      gif_.hasGlobalColorTable = true;
      gif_.globalColorTable = ReadColorTable(in_, flags & 7u);
    }
  }

  void ReadExtension() {
    const std::uint8_t label = in_.U8();
    switch (label) {
      case kGraphicControlLabel: {
        if (in_.U8() != 4) throw PictureError(msg::kGifBadIntroducer);
        const std::uint8_t flags = in_.U8();
        const int delay = in_.U16Le();
        const std::uint8_t transparent = in_.U8();
        SkipSubBlocks(in_);
        if (!control_) {
          control_ = GraphicControl{(flags >> 2) & 7, delay, std::nullopt};
          if (flags & 1) control_->transparentIndex = transparent;
        }
        return;
      }
      case kPlainTextLabel:
        if (in_.U8() != 12) throw PictureError(msg::kGifBadIntroducer);
        in_.Skip(12);
        SkipSubBlocks(in_);
        control_.reset();  // a graphic control block before text belongs to the text
        return;
      case kCommentLabel:
        for (std::uint8_t size = in_.U8(); size != 0; size = in_.U8()) {
          const auto text = in_.Bytes(size);
          gif_.comment.append(text.begin(), text.end());
        }
        return;
      case kApplicationLabel: ReadApplication(); return;
      default: SkipSubBlocks(in_); return;
    }
  }

  void ReadApplication() {
    if (in_.U8() != 11) throw PictureError(msg::kGifBadAppBlockSize);
    const auto id = in_.Bytes(11);
    const bool looping =
        std::memcmp(id.data(), "NETSCAPE2.0", 11) == 0 || std::memcmp(id.data(), "ANIMEXTS1.0", 11) == 0;
    if (!looping) {
      SkipSubBlocks(in_);
      return;
    }
    for (std::uint8_t size = in_.U8(); size != 0; size = in_.U8()) {
      ByteReader block = in_.Take(size, msg::kGifPrematureEnd);
      const std::uint8_t type = block.U8();
      if (type == 1) {
        if (block.Remaining() >= 2) gif_.loopCount = block.U16Le();
      } else if (type != 2) {
        throw PictureError(msg::kGifUnknownExtension);
      }
    }
  }

  // False when reading stops after this frame.
  bool ReadImage() {
    GifFrame frame;
    frame.left = in_.U16Le();
    frame.top = in_.U16Le();
    frame.width = in_.U16Le();
    frame.height = in_.U16Le();
    const std::uint8_t flags = in_.U8();
    frame.interlaced = (flags & 0x40) != 0;
    const std::optional<GraphicControl> control = control_;
    control_.reset();

    if (frame.width == 0 || frame.height == 0) return SkipEmptyFrame(flags);

    if (flags & 0x80) {
      frame.hasLocalColorTable = true;
      frame.localColorTable = ReadColorTable(in_, flags & 7u);
    }
    const auto& table = gif_.ColorTable(frame);
    if (table.empty()) throw PictureError(msg::kGifInvalidData);
    if (control) {
      frame.disposal = control->disposal;
      frame.delayCs = control->delayCs;
      if (control->transparentIndex && *control->transparentIndex < table.size()) {
        frame.transparentIndex = control->transparentIndex;
      }
    }

    // Decoded frames count against the pixel budget together, with what each frame
    // costs besides its pixels, so that many tiny frames cannot add up either.
    const std::uint64_t pixels = std::uint64_t(frame.width) * std::uint64_t(frame.height);
    const std::uint64_t cost = pixels + sizeof(GifFrame) + frame.localColorTable.size() * sizeof(TRgb);
    if (gif_.frames.empty()) {
      CheckPixelBudget(frame.width, frame.height, limits_);
    } else if (spent_ + cost > limits_.maxPixels) {
      return false;
    }
    spent_ += cost;

    frame.indices.resize(static_cast<std::size_t>(pixels));
    bool more = false;
    if (!in_.AtEnd()) {
      const int minCodeSize = in_.U8();
      Decode(frame, in_.Rest(), minCodeSize, static_cast<int>(table.size()));
      more = SkipSubBlocksToEnd(in_);
    }
    gif_.frames.push_back(std::move(frame));
    return more;
  }

  bool SkipEmptyFrame(std::uint8_t flags) {
    if (flags & 0x80) {
      const std::size_t tableBytes = (std::size_t{2} << (flags & 7u)) * 3;
      if (in_.Remaining() < tableBytes) return false;
      in_.Skip(tableBytes);
    }
    if (in_.AtEnd()) return false;
    in_.U8();  // minimum code size
    return SkipSubBlocksToEnd(in_);
  }

  // Pixels the data does not reach are set to 0, so that a frame never holds stale bytes.
  void Decode(GifFrame& frame, std::span<const std::uint8_t> subBlocks, int minCodeSize, int colorCount) {
    if (!frame.interlaced) {
      frame.decodedPixels = DecodeLzw(subBlocks, minCodeSize, colorCount, frame.indices);
      std::fill(frame.indices.begin() + static_cast<std::ptrdiff_t>(frame.decodedPixels), frame.indices.end(), 0);
      return;
    }
    stored_.resize(frame.indices.size());
    frame.decodedPixels = DecodeLzw(subBlocks, minCodeSize, colorCount, stored_);
    std::fill(stored_.begin() + static_cast<std::ptrdiff_t>(frame.decodedPixels), stored_.end(), 0);
    const std::size_t width = static_cast<std::size_t>(frame.width);
    std::size_t from = 0;
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kPassStart[pass]; y < frame.height; y += kPassStep[pass]) {
        std::memcpy(frame.indices.data() + static_cast<std::size_t>(y) * width, stored_.data() + from, width);
        from += width;
      }
    }
  }

  ByteReader in_;
  ReadLimits limits_;
  GifContents gif_;
  std::optional<GraphicControl> control_;
  std::uint64_t spent_ = 0;
  IndexBuffer stored_;  // an interlaced frame in the order the file stores it
};

}  // namespace

int GifFrame::CoveredWidth(int y) const {
  if (Complete()) return width;
  // The row's place in the order the file stores the rows.
  std::size_t storedRow = static_cast<std::size_t>(y);
  if (interlaced) {
    storedRow = 0;
    for (int pass = 0; pass < 4; ++pass) {
      if (y >= kPassStart[pass] && (y - kPassStart[pass]) % kPassStep[pass] == 0) {
        storedRow += static_cast<std::size_t>((y - kPassStart[pass]) / kPassStep[pass]);
        break;
      }
      if (height > kPassStart[pass]) {
        storedRow += static_cast<std::size_t>((height - kPassStart[pass] + kPassStep[pass] - 1) / kPassStep[pass]);
      }
    }
  }
  const std::size_t first = storedRow * static_cast<std::size_t>(width);
  if (decodedPixels <= first) return 0;
  return static_cast<int>(std::min(decodedPixels - first, static_cast<std::size_t>(width)));
}

// Kept on purpose: docs/behaviour.md#gif-black-background
TRgb GifContents::BackgroundColor() const {
  if (backgroundIndex < 0 || static_cast<std::size_t>(backgroundIndex) >= globalColorTable.size()) return TRgb{};
  return globalColorTable[static_cast<std::size_t>(backgroundIndex)];
}

// As many of the signature's letters as the file holds must match; a file that ends
// inside them ends early instead.
void CheckGifStart(std::span<const std::uint8_t> start, const ReadLimits&) {
  static constexpr std::uint8_t kSignature[3] = {'G', 'I', 'F'};
  for (std::size_t i = 0; i < 3 && i < start.size(); ++i) {
    if (start[i] != kSignature[i]) throw PictureError(msg::kGifBadSignature);
  }
}

GifContents ReadGif(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
  return GifReader(bytes, limits).Read();
}

}  // namespace velmora::graphics
