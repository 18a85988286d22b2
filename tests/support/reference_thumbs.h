// A second, deliberately plain implementation of both thumbnails, written for the tests only.
// It works pixel by pixel on its own picture type and shares no code with graphics/ or
// thumbnail/, so that a fault in the product's resampler, stretcher or PNG writer shows up as
// a difference against it. Speed is no concern here; every rounding step is spelt out.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::test::ref {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A test picture as it goes into a BMP file. Indexed pictures (1 and 8 bits) keep their
// palette indices, because the stretched drawing of a 1-bit picture merges indices, not colours.
struct Picture {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;             // 1, 8, 24 or 32
  bool topDown = false;              // stored with a negative height
  std::vector<Rgb> palette;          // 2 or 256 colours for indexed pictures
  std::vector<std::uint8_t> index;   // indexed: one index per pixel, rows from the top
  std::vector<Rgb> colour;           // 24 and 32 bits: one colour per pixel, rows from the top
  std::vector<std::uint8_t> fourth;  // 32 bits: the unused fourth byte of each pixel

  bool Indexed() const { return bitsPerPixel <= 8; }
  std::uint8_t IndexAt(int x, int y) const { return index[std::size_t(y) * width + x]; }
  Rgb At(int x, int y) const;  // the pixel's colour, palette resolved
};

// A true-colour image: a thumbnail, or a decoded PNG file.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // rows from the top
  Rgb At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// What the reference expects to go wrong instead of a thumbnail.
enum class Failure { None, FloatDivisionByZero, DivisionByZero, SideZero };

class ReferenceFailure : public std::runtime_error {
 public:
  ReferenceFailure(Failure failure, const std::string& what) : std::runtime_error(what), failure_(failure) {}
  Failure Kind() const { return failure_; }

 private:
  Failure failure_;
};

// --- Test pictures -------------------------------------------------------------------------

enum class Pattern { Random, VerticalStripes, HorizontalStripes, Checkerboard, Gradient };
const char* PatternName(Pattern pattern);

// A picture of the given depth filled with the pattern; seed varies colours and palettes.
Picture MakePicture(int width, int height, int bitsPerPixel, Pattern pattern, bool topDown, std::uint32_t seed);
// A 24-bit picture whose pixels come from a function of (x, y).
template <class F>
Picture MakeDirectPicture(int width, int height, F colourAt) {
  Picture p;
  p.width = width;
  p.height = height;
  p.bitsPerPixel = 24;
  p.colour.resize(std::size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.colour[std::size_t(y) * width + x] = colourAt(x, y);
  return p;
}

// The picture as a BMP file: file header, 40-byte info header, colour table, rows padded to 4.
std::vector<std::uint8_t> EncodeBmp(const Picture& picture);

// --- Thumbnails ----------------------------------------------------------------------------

// Both throw ReferenceFailure where the routine is expected to fail.
Size SmoothSize(int width, int height, int thumbSize);
Size StretchSize(int width, int height, int thumbSize);
Image SmoothThumbnail(const Picture& picture, int thumbSize);
Image StretchThumbnail(const Picture& picture, int thumbSize);

// The whole thumbnail file expected for the image: signature, IHDR, IDAT chunks, IEND.
std::vector<std::uint8_t> EncodeThumbnailPng(const Image& image);

// --- Reading back --------------------------------------------------------------------------

// Decodes any PNG with libpng into 8-bit RGB; throws std::runtime_error with libpng's words.
Image DecodePng(const std::vector<std::uint8_t>& bytes);
// The chunk types and lengths of a PNG file, for failure messages ("IHDR(13) IDAT(812) IEND(0)").
std::string DescribeChunks(const std::vector<std::uint8_t>& bytes);
// Empty when the files are equal; otherwise where they first differ, pixel first, in words.
std::string CompareThumbnailFiles(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual);

}  // namespace velmora::test::ref
