// PNG rows: turning one row of samples into bitmap pixels (blue-green-red, alpha fourth where
// the picture has partial transparency).
#include "graphics/png/png_row_converter.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define VELMORA_PNG_SSSE3 1
#endif

#include "graphics/core/byte_reader.h"

namespace velmora::graphics::png {
namespace {

inline void MarkTransparent(std::uint8_t* mask, int x) {
  mask[static_cast<std::size_t>(x) >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
}

inline void Put3(std::uint8_t* o, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  o[0] = b;
  o[1] = g;
  o[2] = r;
}

inline void Put4(std::uint8_t* o, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
  o[0] = b;
  o[1] = g;
  o[2] = r;
  o[3] = a;
}

// Sample i of a row packed at 1, 2 or 4 bits, the leftmost in the high bits.
inline unsigned PackedSample(const std::uint8_t* in, int i, int depth) {
  const unsigned bit = static_cast<unsigned>(i) * static_cast<unsigned>(depth);
  return (in[bit >> 3] >> (8 - depth - static_cast<int>(bit & 7))) & ((1u << depth) - 1u);
}

void SwapRedBlue3(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int count) {
  for (int i = 0; i < count; ++i, in += 3, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

#ifdef VELMORA_PNG_SSSE3
// Five pixels per shuffle. Each step reads and writes 16 bytes, one past the five pixels;
// the extra byte written is rewritten by the next step, and the last steps go pixel by
// pixel so that nothing past the row is touched.
__attribute__((target("ssse3"))) void SwapRedBlue3Ssse3(const std::uint8_t* in, std::uint8_t* out, int count) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  int i = 0;
  for (; i + 6 <= count; i += 5, in += 15, out += 15) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v, order));
  }
  SwapRedBlue3(in, out, count - i);
}
#endif

}  // namespace

// Truecolour rows are turned from red-green-blue into blue-green-red, the bulk of the
// conversion for most pictures; a byte shuffle does five pixels at a time where the
// processor has one.
const KernelPair<SwapRedBlue3Function>& SwapRedBlue3Kernels() {
#ifdef VELMORA_PNG_SSSE3
  static constexpr KernelPair<SwapRedBlue3Function> kernels{SwapRedBlue3, SwapRedBlue3Ssse3};
#else
  static constexpr KernelPair<SwapRedBlue3Function> kernels{SwapRedBlue3, SwapRedBlue3};
#endif
  return kernels;
}

namespace {

// Red and blue trade places within each 32-bit pixel.
void SwapRedBlue4(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int count) {
  for (int i = 0; i < count; ++i, in += 4, out += 4) {
    std::uint32_t v;
    std::memcpy(&v, in, 4);
    v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    std::memcpy(out, &v, 4);
  }
}

}  // namespace

RowConverter::RowConverter(const Header& header, const Colors& colors)
    : header_(header), colors_(colors), outBytes_(colors.transparency == PngTransparency::Alpha ? 4 : 3) {
  const int depth = header.bitDepth;
  if (depth < 8) {
    // Grey levels spread over 0 to 255: 1 bit times 255, 2 bits times 85, 4 bits times 17.
    const unsigned scale = 255u / ((1u << depth) - 1u);
    for (unsigned s = 0; s < (1u << depth); ++s) greyLevels_[s] = static_cast<std::uint8_t>(s * scale);
  }
}

void RowConverter::Convert(const std::uint8_t* in, int count, std::uint8_t* out, std::uint8_t* mask, int x0,
                           int dx) const {
  const int depth = header_.bitDepth;
  const bool single = colors_.transparency == PngTransparency::SingleColor;
  const std::size_t step = static_cast<std::size_t>(dx) * static_cast<std::size_t>(outBytes_);
  std::uint8_t* o = out + static_cast<std::size_t>(x0) * static_cast<std::size_t>(outBytes_);
  const auto& key = colors_.key;

  switch (header_.colorType) {
    case kGrey:
      for (int i = 0, x = x0; i < count; ++i, x += dx, o += step) {
        unsigned sample;
        std::uint8_t level;
        if (depth == 16) {
          sample = LoadU16Be(in + 2 * i);
          level = in[2 * i];
        } else if (depth == 8) {
          sample = in[i];
          level = in[i];
        } else {
          sample = PackedSample(in, i, depth);
          level = greyLevels_[sample];
        }
        Put3(o, level, level, level);
        if (single && sample == key[0]) MarkTransparent(mask, x);
      }
      return;

    case kRgb:
      if (depth == 8) {
        if (!single && dx == 1) {
          static const SwapRedBlue3Function swap = SwapRedBlue3Kernels().Chosen();
          swap(in, o, count);
          return;
        }
        for (int i = 0, x = x0; i < count; ++i, x += dx, o += step, in += 3) {
          Put3(o, in[2], in[1], in[0]);
          if (single && in[0] == key[0] && in[1] == key[1] && in[2] == key[2]) MarkTransparent(mask, x);
        }
        return;
      }
      for (int i = 0, x = x0; i < count; ++i, x += dx, o += step, in += 6) {
        Put3(o, in[4], in[2], in[0]);
        if (single && LoadU16Be(in) == key[0] && LoadU16Be(in + 2) == key[1] && LoadU16Be(in + 4) == key[2]) {
          MarkTransparent(mask, x);
        }
      }
      return;

    case kPalette: {
      const auto& palette = colors_.palette;
      for (int i = 0, x = x0; i < count; ++i, x += dx, o += step) {
        const unsigned index = depth == 8 ? in[i] : PackedSample(in, i, depth);
        const std::uint32_t p = palette[index];
        if (outBytes_ == 4) {
          std::memcpy(o, &p, 4);
        } else {
          Put3(o, static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p >> 16));
        }
        if (single && static_cast<int>(index) == colors_.transparentIndex) MarkTransparent(mask, x);
      }
      return;
    }

    case kGreyAlpha: {
      const int sampleBytes = depth / 8;
      for (int i = 0; i < count; ++i, o += step, in += 2 * sampleBytes) Put4(o, in[0], in[0], in[0], in[sampleBytes]);
      return;
    }

    case kRgba:
      if (depth == 8) {
        if (dx == 1) {
          SwapRedBlue4(in, o, count);
          return;
        }
        for (int i = 0; i < count; ++i, o += step, in += 4) Put4(o, in[2], in[1], in[0], in[3]);
        return;
      }
      for (int i = 0; i < count; ++i, o += step, in += 8) Put4(o, in[4], in[2], in[0], in[6]);
      return;
  }
}

}  // namespace velmora::graphics::png
