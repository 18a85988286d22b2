// The reference thumbnails made from a picture's rows as a reader produces them, for any
// number of sizes at once, holding a few rows and never the whole picture.
//
// The filter of each size is its ReferenceFilter (Mitchell by default), edges clamped, in linear light on colours
// weighted by alpha, straight alpha out. When a side shrinks 16 times or more, its rows or columns are first summed in
// boxes of at most an eighth of a thumbnail pixel, and each box takes the mean of the filter's weights over its pixels:
// the filter then reads 32 samples across its width instead of every pixel of the picture. Only the picture's variation
// inside a box against the filter's inside it is lost: on the test corpora and made pictures, a thumbnail's figures
// against this reference stay within 0.05 dB (PSNR) and 0.001 (SSIM) of those against the whole-picture reference
// (0.005 for SSIM when a side of the thumbnail is shorter than its 11-pixel window).
//
// The rows are filtered down first, once for all the sizes of one height, from the last boxed
// rows kept (as many as the tallest filter reads), and each finished row is then filtered
// across to each width of that height: the long pass is shared by every size of a height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <vector>

#include "compare/rgb_image.h"
#include "graphics/core/uninitialised_allocator.h"

namespace velmora::compare {

// Thumbnails are a few hundred pixels; the cap keeps a mistaken size from asking for
// gigabytes (8192 x 8192 RGBA is 256 MiB).
inline constexpr int kMaxReferenceSide = 8192;

// The careful filter a reference is made with, along each side. Each keeps a side that keeps
// its length exactly as it is, so that a thumbnail of the picture's own size is held against
// the picture itself.
enum class ReferenceFilter {
  // Mitchell-Netravali (B = C = 1/3) where a side shrinks: sharp, with small negative lobes.
  // Where it grows, Catmull-Rom (B = 0, C = 1/2), which passes through the picture's own
  // pixels: an enlargement is judged against the picture's values where its pixels fall.
  Mitchell,
  Lanczos3,     // a windowed sinc of three lobes, interpolating as well
  AreaAverage,  // each thumbnail pixel the mean of the picture's area under it
};

struct ReferenceSize {
  int width = 0, height = 0;
  ReferenceFilter filter = ReferenceFilter::Mitchell;
  friend bool operator==(const ReferenceSize&, const ReferenceSize&) = default;
};

class ReferenceResampler {
 public:
  // How a row's bytes are laid out.
  enum class Layout {
    Bgr,   // blue, green, red
    Bgrx,  // blue, green, red and a byte that is not alpha
    Bgra,  // blue, green, red, straight alpha
    Rgba,  // red, green, blue, straight alpha
    Rgbx,  // red, green, blue and a byte that is not alpha
  };

  // A sourceWidth x sourceHeight picture resampled to each of sizes. Throws
  // std::invalid_argument for an empty picture or a size outside 1..kMaxReferenceSide.
  // Without alpha, only rows of layouts without it come (std::logic_error otherwise) and the
  // references are opaque: the filter carries three channels instead of four.
  ReferenceResampler(int sourceWidth, int sourceHeight, std::span<const ReferenceSize> sizes, bool alpha = true);
  // What the constructor checks first, and throws, without setting anything up.
  static void CheckSizes(int sourceWidth, int sourceHeight, std::span<const ReferenceSize> sizes);
  ~ReferenceResampler();
  ReferenceResampler(const ReferenceResampler&) = delete;
  ReferenceResampler& operator=(const ReferenceResampler&) = delete;

  // Row y of the picture. Every row comes once, all in increasing or all in decreasing
  // order (a bottom-up bitmap); std::logic_error otherwise.
  void AddRow(int y, const std::uint8_t* pixels, Layout layout);
  // Row y of blue-green-red pixels of bytesPerPixel bytes (3 or 4, the fourth not alpha) and
  // its mask: one bit per pixel, the leftmost in the high bit, set where it is transparent.
  void AddMaskedRow(int y, const std::uint8_t* pixels, int bytesPerPixel, std::span<const std::uint8_t> mask);

  // Whether every row has come.
  bool Done() const;
  // After the last row: the reference of sizes[index], straight alpha, sRGB-encoded bytes,
  // held by the resampler. std::logic_error before.
  RgbaView Image(std::size_t index) const;

 private:
  struct Group;
  struct Height;
  struct Output;
  template <class Read>
  void Add(int y, const Read& read);
  template <class Read>
  void SumIntoGroups(const Read& read);
  void NextRow(int y);

  int width_, height_;
  bool alpha_;
  int rowsSeen_ = 0;
  bool decreasing_ = false;
  // Every filter's taps; declared before the groups that hold them, so that it goes after them.
  std::vector<std::byte, graphics::UninitialisedAllocator<std::byte>> tapsBlock_;
  std::unique_ptr<std::pmr::monotonic_buffer_resource> tapsMemory_;
  std::vector<std::unique_ptr<Group>> groups_;
  std::vector<float> linear_;     // with several groups: the row in linear light, a plane per channel
  std::vector<Output*> outputs_;  // in the order of the sizes, owned by the groups
  // Every size's picture in one block: a sweep's are tens of megabytes, which as one block
  // are backed by large pages, a fault for each 2 MiB instead of each 4 KiB. Written once,
  // row by row: never cleared.
  std::vector<std::uint8_t, graphics::UninitialisedAllocator<std::uint8_t>> pictures_;
};

}  // namespace velmora::compare
