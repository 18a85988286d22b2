// Size checks shared by every reader: header, then these checks, then allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::graphics {

// A picture above this many pixels is refused before anything is allocated for it.
inline constexpr std::uint64_t kDefaultPixelBudget = std::uint64_t{1} << 28;

// What one picture object may cost while it reads and converts: a value each picture
// carries (TGraphic::SetReadLimits), so that a test or a fuzz target can read with its own
// limits while every other picture keeps these defaults.
struct ReadLimits {
  // The largest width x height accepted, for the picture and for every bitmap made from it.
  std::uint64_t maxPixels = kDefaultPixelBudget;
  // Whether the PNG reader checks every chunk's CRC. Only a fuzz target turns it off:
  // mutated input would otherwise stop at the first checksum and never reach the code
  // behind it.
  bool checkPngCrc = true;
};

// Throws PictureError (kPictureTooLarge) when a side is negative or width x height is above
// limits.maxPixels.
void CheckPixelBudget(std::int64_t width, std::int64_t height, const ReadLimits& limits);

// a * b, or PictureError(kPictureSizeOverflow) when it does not fit in size_t.
std::size_t CheckedMul(std::size_t a, std::size_t b);
std::size_t CheckedAdd(std::size_t a, std::size_t b);

}  // namespace velmora::graphics
