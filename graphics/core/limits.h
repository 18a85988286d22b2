// Size checks shared by every reader: header, then these checks, then allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::graphics {

// A picture above this many pixels is refused before anything is allocated for it.
inline constexpr std::uint64_t kDefaultPixelBudget = std::uint64_t{1} << 28;

std::uint64_t PixelBudget();
// Fuzz targets lower the budget so that a tiny input cannot ask for a large buffer.
void SetPixelBudget(std::uint64_t pixels);

// Throws PictureError (kPictureTooLarge) when a side is negative or width x height is above the budget.
void CheckPixelBudget(std::int64_t width, std::int64_t height);

// a * b, or PictureError(kPictureSizeOverflow) when it does not fit in size_t.
std::size_t CheckedMul(std::size_t a, std::size_t b);
std::size_t CheckedAdd(std::size_t a, std::size_t b);

}  // namespace velmora::graphics
