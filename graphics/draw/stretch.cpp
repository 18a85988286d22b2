#include "graphics/draw/stretch.h"

#include <algorithm>

#include "graphics/core/pixel_format.h"

namespace velmora::graphics {

// Kept on purpose: docs/behaviour.md#top-left-pick
std::vector<int> NearestMap(int srcLength, int dstLength) {
  std::vector<int> map(static_cast<std::size_t>(std::max(dstLength, 0)));
  for (int i = 0; i < dstLength; ++i) {
    map[static_cast<std::size_t>(i)] = static_cast<int>(std::int64_t{i} * srcLength / dstLength);
  }
  return map;
}

std::vector<SourceBlock> AndBlocks(int srcLength, int dstLength) {
  std::vector<SourceBlock> blocks(static_cast<std::size_t>(std::max(dstLength, 0)));
  for (int i = 0; i < dstLength; ++i) {
    const int x0 = static_cast<int>(std::int64_t{i} * srcLength / dstLength);
    const int next = static_cast<int>(std::int64_t{i + 1} * srcLength / dstLength);
    blocks[static_cast<std::size_t>(i)] = SourceBlock{x0, std::max(x0 + 1, next)};
  }
  return blocks;
}

DestClip ClipRect(const TBitmap& dest, const TRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0 || !dest.HasPixels()) return {};
  return DestClip{std::max(rect.Left, 0), std::min(rect.Right, dest.Width()), std::max(rect.Top, 0),
                  std::min(rect.Bottom, dest.Height())};
}

int PrepareDestination(TBitmap& dest) {
  const TPixelFormat format = dest.PixelFormat();
  if (format == TPixelFormat::pf24bit) return 3;
  if (format != TPixelFormat::pf32bit && format != TPixelFormat::pfDevice) {
    dest.SetPixelFormat(TPixelFormat::pfDevice);
  }
  return 4;
}

namespace {

template <int kSrcBytes, int kDstBytes>
void PickRows(const TBitmap& src, TBitmap& dest, const TRect& rect, const DestClip& clip) {
  const auto columns = NearestMap(src.Width(), rect.Width());
  const auto rows = NearestMap(src.Height(), rect.Height());
  for (int y = clip.y0; y < clip.y1; ++y) {
    const std::uint8_t* in = src.Row(rows[static_cast<std::size_t>(y - rect.Top)]).data();
    std::uint8_t* out = dest.MutableRow(y).data();
    for (int x = clip.x0; x < clip.x1; ++x) {
      const std::uint8_t* p =
          in + static_cast<std::size_t>(columns[static_cast<std::size_t>(x - rect.Left)]) * kSrcBytes;
      std::uint8_t* q = out + static_cast<std::size_t>(x) * kDstBytes;
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      if constexpr (kDstBytes == 4) q[3] = 0;
    }
  }
}

}  // namespace

void StretchColorOnColor(const TBitmap& src, TBitmap& dest, const TRect& rect) {
  const DestClip clip = ClipRect(dest, rect);
  if (clip.Empty() || !src.HasPixels()) return;
  const int dstBytes = PrepareDestination(dest);
  const int srcBits = BitsPerPixel(src.PixelFormat());
  if (srcBits == 24) {
    dstBytes == 4 ? PickRows<3, 4>(src, dest, rect, clip) : PickRows<3, 3>(src, dest, rect, clip);
    return;
  }
  // Kept on purpose: docs/behaviour.md#bmp-fourth-byte
  if (srcBits == 32) {
    dstBytes == 4 ? PickRows<4, 4>(src, dest, rect, clip) : PickRows<4, 3>(src, dest, rect, clip);
    return;
  }
  // Indexed: the picked rows are expanded to colours one at a time.
  const auto palette = PackedPalette(src);
  const auto columns = NearestMap(src.Width(), rect.Width());
  const auto rows = NearestMap(src.Height(), rect.Height());
  for (int y = clip.y0; y < clip.y1; ++y) {
    const auto in = src.Row(rows[static_cast<std::size_t>(y - rect.Top)]);
    auto out = dest.MutableRow(y);
    for (int x = clip.x0; x < clip.x1; ++x) {
      PutColor(out, dstBytes, x, palette[IndexAt(in, srcBits, columns[static_cast<std::size_t>(x - rect.Left)])]);
    }
  }
}

// Kept on purpose: docs/behaviour.md#one-bit-and
void StretchAndMerge(const TBitmap& src, TBitmap& dest, const TRect& rect) {
  const DestClip clip = ClipRect(dest, rect);
  if (clip.Empty() || !src.HasPixels()) return;
  const int dstBytes = PrepareDestination(dest);
  const bool mergeBits = src.PixelFormat() == TPixelFormat::pf1bit;
  const auto palette = PackedPalette(src);
  const auto columns = AndBlocks(src.Width(), rect.Width());
  const auto rows = AndBlocks(src.Height(), rect.Height());
  const int srcBits = BitsPerPixel(src.PixelFormat());

  // Per source column, the AND of the block's rows; then per destination column, the AND
  // of its block's columns.
  std::vector<std::uint32_t> rowColors(static_cast<std::size_t>(src.Width()));
  std::vector<std::uint32_t> merged(static_cast<std::size_t>(src.Width()));
  for (int y = clip.y0; y < clip.y1; ++y) {
    const SourceBlock rowBlock = rows[static_cast<std::size_t>(y - rect.Top)];
    std::fill(merged.begin(), merged.end(), 0xFFFFFFFFu);
    for (int sy = rowBlock.x0; sy < rowBlock.x1; ++sy) {
      if (mergeBits) {
        const auto in = src.Row(sy);
        for (int sx = 0; sx < src.Width(); ++sx) merged[static_cast<std::size_t>(sx)] &= IndexAt(in, srcBits, sx);
      } else {
        ReadRowColors(src, sy, palette, rowColors.data());
        for (std::size_t sx = 0; sx < merged.size(); ++sx) merged[sx] &= rowColors[sx];
      }
    }
    auto out = dest.MutableRow(y);
    for (int x = clip.x0; x < clip.x1; ++x) {
      const SourceBlock columnBlock = columns[static_cast<std::size_t>(x - rect.Left)];
      std::uint32_t value = 0xFFFFFFFFu;
      for (int sx = columnBlock.x0; sx < columnBlock.x1; ++sx) value &= merged[static_cast<std::size_t>(sx)];
      PutColor(out, dstBytes, x, mergeBits ? palette[value & 1u] : (value & 0xFFFFFFu));
    }
  }
}

// TBitmap's own stretched drawing lives with the stretching rules it applies, so that the
// bitmap core does not depend on the drawing code.
void TBitmap::StretchDrawOn(TBitmap& dest, const TRect& rect) const {
  if (PixelFormat() == TPixelFormat::pf1bit) {
    StretchAndMerge(*this, dest, rect);
  } else {
    StretchColorOnColor(*this, dest, rect);
  }
}

}  // namespace velmora::graphics
