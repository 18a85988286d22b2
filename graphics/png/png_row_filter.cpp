// PNG rows: undoing the five row filters in place.
#include "graphics/png/png_row_filter.h"

#include <cstdlib>
#include <cstring>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics::png {
namespace {

enum Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// The filters that look left carry a chain from pixel to pixel. The pixel to the left is
// kept in registers, one per byte of a pixel, rather than read back from the row just
// written: the read would wait for the write, and the kBpp chains side by side keep the
// processor busy. Rows of whole pixels are a multiple of kBpp long; rows below 8 bits per
// pixel use kBpp 1.
template <int kBpp>
void UndoSub(std::uint8_t* __restrict row, std::size_t n) {
  if (n < kBpp) return;
  unsigned left[kBpp];
  for (int k = 0; k < kBpp; ++k) left[k] = row[k];
  for (std::size_t i = kBpp; i < n; i += kBpp) {
    for (int k = 0; k < kBpp; ++k) {
      left[k] = static_cast<std::uint8_t>(row[i + k] + left[k]);
      row[i + k] = static_cast<std::uint8_t>(left[k]);
    }
  }
}

template <int kBpp>
void UndoAverage(std::uint8_t* __restrict row, const std::uint8_t* __restrict prev, std::size_t n) {
  if (n < kBpp) return;
  unsigned left[kBpp];
  for (int k = 0; k < kBpp; ++k) {
    left[k] = static_cast<std::uint8_t>(row[k] + (prev[k] >> 1));
    row[k] = static_cast<std::uint8_t>(left[k]);
  }
  for (std::size_t i = kBpp; i < n; i += kBpp) {
    for (int k = 0; k < kBpp; ++k) {
      left[k] = static_cast<std::uint8_t>(row[i + k] + ((left[k] + prev[i + k]) >> 1));
      row[i + k] = static_cast<std::uint8_t>(left[k]);
    }
  }
}

template <int kBpp>
void UndoPaeth(std::uint8_t* __restrict row, const std::uint8_t* __restrict prev, std::size_t n) {
  if (n < kBpp) return;
  // With no pixel to the left, a and c are 0 and the predictor is b.
  int a[kBpp], c[kBpp];
  for (int k = 0; k < kBpp; ++k) {
    a[k] = static_cast<std::uint8_t>(row[k] + prev[k]);
    row[k] = static_cast<std::uint8_t>(a[k]);
    c[k] = prev[k];
  }
  for (std::size_t i = kBpp; i < n; i += kBpp) {
    for (int k = 0; k < kBpp; ++k) {
      const int b = prev[i + k];
      // |p - a|, |p - b| and |p - c| for p = a + b - c, without forming p; pa does not
      // wait for the pixel to the left.
      const int bc = b - c[k], ac = a[k] - c[k];
      const int pa = std::abs(bc), pb = std::abs(ac), pc = std::abs(bc + ac);
      const int predictor = (pa <= pb && pa <= pc) ? a[k] : (pb <= pc ? b : c[k]);
      a[k] = static_cast<std::uint8_t>(row[i + k] + predictor);
      row[i + k] = static_cast<std::uint8_t>(a[k]);
      c[k] = b;
    }
  }
}

template <int kBpp>
void UndoFilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
  switch (filter) {
    case kNone: return;
    case kSub: return UndoSub<kBpp>(row, n);
    case kUp:
      for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
      return;
    case kAverage: return UndoAverage<kBpp>(row, prev, n);
    case kPaeth: return UndoPaeth<kBpp>(row, prev, n);
    default: throw PictureError(msg::kPngUnknownFilter);
  }
}

}  // namespace

void UndoRowFilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t rowBytes,
                   int pixelBytes) {
  switch (pixelBytes) {
    case 1: return UndoFilter<1>(filter, row, prev, rowBytes);
    case 2: return UndoFilter<2>(filter, row, prev, rowBytes);
    case 3: return UndoFilter<3>(filter, row, prev, rowBytes);
    case 4: return UndoFilter<4>(filter, row, prev, rowBytes);
    case 6: return UndoFilter<6>(filter, row, prev, rowBytes);
    default: return UndoFilter<8>(filter, row, prev, rowBytes);
  }
}

}  // namespace velmora::graphics::png
