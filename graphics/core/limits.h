// Size checks shared by every reader: header, then these checks, then allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::graphics {

// A picture above this many pixels is refused before anything is allocated for it.
inline constexpr std::uint64_t kDefaultPixelBudget = std::uint64_t{1} << 28;

// The largest file worth reading for pictures of at most maxPixels: 4 bytes per pixel holds
// any picture of up to 8 bits per sample stored without compression (a 32-bit bitmap, a
// truecolour-with-alpha PNG of stored blocks), and 64 MiB more holds what a file carries
// besides its pixels (colour profiles, metadata, previews). 1 GiB + 64 MiB by default.
constexpr std::uint64_t FileBytesFor(std::uint64_t maxPixels) {
  constexpr std::uint64_t kBesidesPixels = std::uint64_t{64} << 20;
  return maxPixels > (UINT64_MAX - kBesidesPixels) / 4 ? UINT64_MAX : maxPixels * 4 + kBesidesPixels;
}

// An allowance that grows with the file: what any file may ask for, and more for each of
// its bytes, so that the worst a file can ask for is bounded by its size.
struct Allowance {
  std::uint64_t base = 0;
  std::uint64_t perFileByte = 0;
  // base + perFileByte x fileBytes, or UINT64_MAX where that does not fit.
  std::uint64_t For(std::uint64_t fileBytes) const;
};

// What one picture object may cost while it reads and converts: a value each picture
// carries (TGraphic::SetReadLimits), so that a test or a fuzz target can read with its own
// limits while every other picture keeps these defaults.
struct ReadLimits {
  // The largest width x height accepted, for the picture and for every bitmap made from it.
  std::uint64_t maxPixels = kDefaultPixelBudget;
  // The largest file read; a larger one is refused before its first byte is read.
  std::uint64_t maxFileBytes = FileBytesFor(kDefaultPixelBudget);
  // The JPEG decoder's work: blocks of 8 x 8 coefficients decoded, counted once for every
  // scan that carries them (a progressive picture's scans each pass over some of them
  // again). Every picture decodes each block at least once, so the picture's blocks count
  // against this before anything is decoded; the scans that follow count as they come.
  // The file's bytes after its header are what the allowance grows with. A 6000 x 4000
  // progressive photo of 5 MB asks for about 3.5 million, a fraction of what it allows.
  Allowance jpegBlockScans{std::uint64_t{1} << 21, 32};
  // The coefficients that a JPEG picture of several scans keeps while they arrive, 128
  // bytes per block: 72 MB for a 6000 x 4000 photo with half-size colour.
  Allowance jpegCoefficientBytes{std::uint64_t{128} << 20, 512};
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
