// Both thumbnails of GIF sources, read back from their PNG files with libpng and compared
// with pictures worked out here from the rules alone: the smooth one shows the first frame
// over the background colour, the stretched one the first frame's rectangle scaled into
// the thumbnail over white, transparent pixels merged by AND or left white.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/core/bitmap.h"
#include "support/gif_builder.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora {
namespace {

using graphics::TRgb;
using test::GifFrameSpec;
using Bytes = std::vector<std::uint8_t>;

// Each case starts as one GifModel, and that description is used twice. File() turns it into the
// bytes given to the thumbnail functions, while Screen, SmoothReference and StretchReference work
// out the expected pixels from the same fields without decoding the file. Both references ask
// FrameColor what the first frame shows at a screen pixel, so coverage, interlacing and
// transparency are settled in one place. ReadPng brings the written thumbnail into the same
// row-by-row RgbImage form, and FirstDifference compares the two. The helpers between the
// references and the case table build seeded, repeatable models.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<TRgb> pixels;
  TRgb At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  TRgb& At(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

RgbImage ReadPng(const std::string& path) {
  const Bytes bytes = test::ReadBytes(path);
  // libpng's simplified API expects a zeroed struct with the version set before reading begins;
  // its message field holds the reason when a call fails.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) throw std::runtime_error(image.message);
  image.format = PNG_FORMAT_RGB;
  RgbImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  // The row stride of 0 means tightly packed rows, and the pixels are written straight into the
  // vector, so TRgb has to be exactly three bytes in the order r, g, b.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) throw std::runtime_error(image.message);
  return out;
}

// A GIF described by what the thumbnails need of it; the file is built from this description.
struct GifModel {
  int width = 0, height = 0;
  std::vector<TRgb> global;  // empty: no global table
  int background = 0;
  GifFrameSpec first;
  std::optional<int> transparent;
  // SIZE_MAX stands for complete data: File() then passes the frame on unchanged, and the
  // comparisons in FrameColor and Masked never find a pixel missing.
  std::size_t covered = SIZE_MAX;  // pixels of the first frame the data reaches, in stored order
  // File() writes these frames, but neither reference reads them, so a thumbnail that picks up
  // anything from a later frame fails the comparison.
  std::vector<GifFrameSpec> later;

  const std::vector<TRgb>& FirstTable() const { return first.localColorTable.empty() ? global : first.localColorTable; }

  Bytes File() const {
    test::GifBuilder gif(width, height);
    gif.GlobalColorTable(global).Background(background);
    // A graphic control extension applies to the image that follows it, so this has to come before
    // Image.
    if (transparent) gif.GraphicControl(1, 10, transparent);
    GifFrameSpec frameDesc = first;
    // To cut the data short, the rows are first put in stored order and then truncated. Cutting
    // the top-to-bottom indices instead would lose the wrong rows of an interlaced frame. The
    // covered count must not exceed the frame's pixel count, since resize would otherwise append
    // zero indices.
    if (covered != SIZE_MAX) {
      Bytes stored;
      for (int y : StoredRows()) {
        const auto row = frameDesc.indices.begin() + static_cast<std::ptrdiff_t>(y) * frameDesc.width;
        stored.insert(stored.end(), row, row + frameDesc.width);
      }
      stored.resize(covered);
      frameDesc.rawData = test::LzwEncode(stored, 8);
      frameDesc.minCodeSize = 8;
    }
    gif.Image(frameDesc);
    for (const auto& frame : later) gif.GraphicControl(0, 10, std::nullopt).Image(frame);
    return gif.Trailer().Bytes();
  }

  // The first frame's rows in the order the file stores them.
  std::vector<int> StoredRows() const {
    std::vector<int> rows;
    if (!first.interlaced) {
      for (int y = 0; y < first.height; ++y) rows.push_back(y);
      return rows;
    }
    // GIF interlacing stores the rows in four passes. For a height of 10 the order is 0, 8, then
    // 4, then 2, 6, then 1, 3, 5, 7, 9.
    for (int y = 0; y < first.height; y += 8) rows.push_back(y);
    for (int y = 4; y < first.height; y += 8) rows.push_back(y);
    for (int y = 2; y < first.height; y += 4) rows.push_back(y);
    for (int y = 1; y < first.height; y += 2) rows.push_back(y);
    return rows;
  }

  // The first frame's colour at a screen pixel, or none where it leaves the screen as it was.
  std::optional<TRgb> FrameColor(int x, int y) const {
    const int fx = x - first.left, fy = y - first.top;
    if (fx < 0 || fy < 0 || fx >= first.width || fy >= first.height) return std::nullopt;
    const auto rows = StoredRows();
    // The covered count is in stored order, so the row's place in the file decides, not its height
    // on the screen. With 200 * 60 + 7 pixels of an interlaced 200 x 150 frame, the first two
    // passes take 38 rows, so stored row 60 is row 90: its first 7 pixels exist, while row 94 and
    // row 1 have none.
    const std::size_t order = static_cast<std::size_t>(std::find(rows.begin(), rows.end(), fy) - rows.begin());
    if (order * static_cast<std::size_t>(first.width) + static_cast<std::size_t>(fx) >= covered) return std::nullopt;
    const int index = first.indices[static_cast<std::size_t>(fy) * static_cast<std::size_t>(first.width) +
                                    static_cast<std::size_t>(fx)];
    // An empty optional equals no index, so without a transparent index this never matches.
    if (transparent == index) return std::nullopt;
    return FirstTable()[static_cast<std::size_t>(index)];
  }
  // Chooses the path in StretchReference. A declared transparent index counts even if no pixel
  // uses it; false guarantees that FrameColor has a colour for every pixel inside the frame.
  bool Masked() const {
    return transparent.has_value() ||
           covered < static_cast<std::size_t>(first.width) * static_cast<std::size_t>(first.height);
  }
};

// The first frame over the background colour, at the screen's size.
RgbImage Screen(const GifModel& gif) {
  // The background index refers to the global table only. If that table is empty or too short, the
  // default TRgb is used, even when the frame has a local table.
  const TRgb background = gif.background < static_cast<int>(gif.global.size())
                              ? gif.global[static_cast<std::size_t>(gif.background)]
                              : TRgb{};
  RgbImage out{
      gif.width, gif.height,
      std::vector<TRgb>(static_cast<std::size_t>(gif.width) * static_cast<std::size_t>(gif.height), background)};
  for (int y = 0; y < gif.height; ++y) {
    for (int x = 0; x < gif.width; ++x) {
      if (const auto c = gif.FrameColor(x, y)) out.At(x, y) = *c;
    }
  }
  return out;
}

// The smooth thumbnail for the two factors the cases use: 1 gives the screen itself, 0.5 the
// rounded mean (halves to even) of each 2 x 2 block, a block at an odd edge cut to what exists.
RgbImage SmoothReference(const RgbImage& screen, int size) {
  const int longer = std::max(screen.width, screen.height);
  if (longer == size) return screen;
  if (longer != 2 * size) throw std::logic_error("the reference knows factors 1 and 0.5 only");
  // A height of 251 gives 125.5 and becomes 126, so the last row averages source row 250 alone. A
  // side of 5 gives 2.5 and becomes 2, and its last source line is not read. Either way each
  // output pixel has at least one source pixel, so count is never zero.
  auto half = [](int n) { return n / 2 + ((n % 2) && ((n / 2) % 2) ? 1 : 0); };  // nearest(n / 2), halves to even
  RgbImage out{half(screen.width), half(screen.height), {}};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sum[3] = {0, 0, 0}, count = 0;
      for (int sy = 2 * y; sy <= std::min(2 * y + 1, screen.height - 1); ++sy) {
        for (int sx = 2 * x; sx <= std::min(2 * x + 1, screen.width - 1); ++sx) {
          const TRgb c = screen.At(sx, sy);
          sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, ++count;
        }
      }
      std::uint8_t mean[3];
      for (int i = 0; i < 3; ++i) {
        int q = sum[i] / count;
        const int twiceRest = 2 * (sum[i] % count);
        // Comparing twice the remainder with the count keeps the rounding in integers. For four
        // pixels, a sum of 10 is 2.5 and stays 2, while a sum of 14 is 3.5 and becomes 4.
        if (twiceRest > count || (twiceRest == count && q % 2 == 1)) ++q;
        mean[i] = static_cast<std::uint8_t>(q);
      }
      out.pixels.push_back(TRgb{mean[0], mean[1], mean[2]});
    }
  }
  return out;
}

// a * b / c to the nearest integer, a half going away from zero.
int MulDiv(int a, int b, int c) { return static_cast<int>((2LL * a * b + c) / (2LL * c)); }

// The longer side gets the requested size and the other is truncated, not rounded: a 120 x 440
// screen at size 200 becomes 54 x 200, from 54.5.
RgbImage StretchReference(const GifModel& gif, int size) {
  int tw, th;
  if (gif.width < gif.height) {
    th = size;
    tw = size * gif.width / gif.height;
  } else {
    tw = size;
    th = size * gif.height / gif.width;
  }
  RgbImage out{tw, th,
               std::vector<TRgb>(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th), TRgb{255, 255, 255})};
  const GifFrameSpec& f = gif.first;
  // Only the part of the frame on the screen is scaled. A 200 x 100 frame at (300, 250) on a 400 x
  // 300 screen keeps 100 x 50 pixels; one starting at x = 250 on a screen 200 wide keeps nothing,
  // and the thumbnail stays white.
  const int x0 = std::min(f.left, gif.width), x1 = std::min(f.left + f.width, gif.width);
  const int y0 = std::min(f.top, gif.height), y1 = std::min(f.top + f.height, gif.height);
  if (x0 >= x1 || y0 >= y1) return out;
  // Both edges are rounded on their own and the width is their difference. On a screen 80 wide
  // drawn at 220, edges 6 and 26 land on 17 and 72, giving 55 pixels. If a side rounds to nothing,
  // the loops below do not run and nothing is divided by zero.
  const int left = MulDiv(x0, tw, gif.width), right = MulDiv(x1, tw, gif.width);
  const int top = MulDiv(y0, th, gif.height), bottom = MulDiv(y1, th, gif.height);
  const int fw = x1 - x0, fh = y1 - y0, dw = right - left, dh = bottom - top;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const int sx = (x - left) * fw / dw, sy = (y - top) * fh / dh;
      if (!gif.Masked()) {
        out.At(x, y) = *gif.FrameColor(x0 + sx, y0 + sy);
        continue;
      }
      // Default mode: the block of source pixels that this pixel keeps and the ones dropped
      // after it, merged by AND of the opaque ones.
      const int sx1 = std::max(sx + 1, (x - left + 1) * fw / dw), sy1 = std::max(sy + 1, (y - top + 1) * fh / dh);
      std::optional<TRgb> merged;
      for (int v = sy; v < sy1; ++v) {
        for (int u = sx; u < sx1; ++u) {
          const auto c = gif.FrameColor(x0 + u, y0 + v);
          if (!c) continue;
          // The AND works on each channel's bits, so 200 and 100 merge to 64. Pixels without a
          // colour are skipped, and a block with none at all leaves the white in place.
          merged = merged
                       ? TRgb{static_cast<std::uint8_t>(merged->r & c->r), static_cast<std::uint8_t>(merged->g & c->g),
                              static_cast<std::uint8_t>(merged->b & c->b)}
                       : *c;
        }
      }
      if (merged) out.At(x, y) = *merged;
    }
  }
  return out;
}

// The generator's raw output is fixed by the standard, unlike the library's distributions, so a
// seed gives the same picture on every platform. The number of colours must be from 1 to 256 to
// fit a byte.
std::vector<std::uint8_t> RandomIndices(int n, int colors, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
  for (auto& v : out) v = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colors));
  return out;
}

std::vector<TRgb> RandomColors(int n, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<TRgb> out(static_cast<std::size_t>(n));
  for (auto& c : out)
    c = TRgb{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
             static_cast<std::uint8_t>(random())};
  return out;
}

// The colour count must not exceed the size of the table the frame uses, because FirstTable is
// indexed without a check.
GifFrameSpec Rect(int left, int top, int width, int height, int colors, std::uint32_t seed) {
  GifFrameSpec frameDesc;
  frameDesc.left = left;
  frameDesc.top = top;
  frameDesc.width = width;
  frameDesc.height = height;
  frameDesc.indices = RandomIndices(width * height, colors, seed);
  return frameDesc;
}

GifModel Model(int width, int height, GifFrameSpec first, int background = 3) {
  GifModel m;
  m.width = width;
  m.height = height;
  m.global = RandomColors(256, 99);
  m.background = background;
  m.first = std::move(first);
  return m;
}

struct ThumbCase {
  const char* name;
  GifModel gif;
  int smoothSize;  // the screen's longer side, or half of it
  int stretchSize;
};

// This and the next helpers take a model by value and return the changed copy, so they can be
// nested in the case table.
GifModel WithTransparent(GifModel m, int index) {
  m.transparent = index;
  return m;
}
GifModel Interlaced(GifModel m) {
  m.first.interlaced = true;
  return m;
}
GifModel Covering(GifModel m, std::size_t pixels) {
  m.covered = pixels;
  return m;
}
// The first added frame covers the whole screen, so showing a later frame would change the picture
// visibly.
GifModel Animated(GifModel m) {
  m.later = {Rect(0, 0, m.width, m.height, 256, 5), Rect(1, 1, m.width - 1, m.height - 1, 256, 6)};
  return m;
}
// The indices are drawn again from 16 colours so that they stay inside the local table, and
// clearing the global table leaves the background index with nothing to refer to.
GifModel LocalTableOnly(GifModel m) {
  m.first.localColorTable = RandomColors(16, 7);
  m.first.indices = RandomIndices(m.first.width * m.first.height, 16, 8);
  m.global.clear();
  return m;
}

// A smoothSize other than the longer side or its half makes SmoothReference throw. stretchSize is
// free, so one case can keep its size in one thumbnail and be enlarged fivefold in the other, as
// with 40 and 200.
const ThumbCase kCases[] = {
    {"WholeScreen", Model(200, 150, Rect(0, 0, 200, 150, 256, 1)), 200, 200},
    {"WholeScreenShrunk", Model(400, 300, Rect(0, 0, 400, 300, 256, 2)), 200, 200},
    {"WholeScreenEnlarged", Model(40, 30, Rect(0, 0, 40, 30, 256, 3)), 40, 200},
    {"PartOfScreen", Model(400, 300, Rect(37, 21, 201, 155, 256, 4)), 200, 200},
    // Frame edges at 16.5 and 71.5 thumbnail pixels: halves go away from zero.
    {"EdgesOnHalves", Model(80, 40, Rect(6, 6, 20, 12, 256, 5)), 80, 220},
    {"OddScreenPartOfIt", Model(74, 58, Rect(3, 7, 13, 11, 256, 6)), 74, 200},
    {"OddSidesShrunk", Model(440, 251, Rect(0, 0, 440, 251, 64, 7)), 220, 220},
    {"Transparent", WithTransparent(Model(400, 300, Rect(0, 0, 400, 300, 8, 8)), 2), 200, 200},
    {"TransparentEnlarged", WithTransparent(Model(74, 58, Rect(3, 7, 13, 11, 4, 9)), 1), 74, 200},
    {"TransparentPartShrunk", WithTransparent(Model(440, 251, Rect(51, 33, 301, 177, 4, 10)), 0), 220, 150},
    {"Interlaced", Interlaced(Model(200, 97, Rect(0, 0, 200, 97, 256, 11))), 200, 200},
    {"InterlacedPartShrunk", Interlaced(WithTransparent(Model(400, 300, Rect(10, 20, 300, 251, 16, 12)), 5)), 200, 200},
    {"AnimatedShowsFirstFrame", Animated(Model(200, 150, Rect(20, 30, 100, 80, 256, 13))), 200, 200},
    {"AnimatedShrunk", Animated(WithTransparent(Model(400, 300, Rect(0, 0, 400, 300, 4, 14)), 3)), 200, 120},
    {"FrameReachesPastScreen", Model(400, 300, Rect(300, 250, 200, 100, 256, 15)), 200, 200},
    {"FrameOffScreen", Model(200, 150, Rect(250, 0, 10, 10, 256, 16)), 200, 200},
    {"NoGlobalTableBlackBackground", LocalTableOnly(Model(200, 150, Rect(10, 10, 50, 50, 16, 17), 1)), 200, 200},
    {"BackgroundIndexPastTable", Model(200, 150, Rect(10, 10, 50, 50, 256, 18), 255), 200, 200},
    {"DataEndsEarly", Covering(Model(400, 300, Rect(0, 0, 400, 300, 256, 19)), 400 * 170 + 33), 200, 200},
    {"InterlacedDataEndsEarly", Covering(Interlaced(Model(200, 150, Rect(0, 0, 200, 150, 256, 20))), 200 * 60 + 7), 200,
     130},
    {"TallScreen", Model(120, 440, Rect(5, 100, 100, 300, 256, 21)), 220, 200},
};

class GifThumbnails : public ::testing::TestWithParam<ThumbCase> {};

// Sizes are compared first because the pixel loop reads both images at the same coordinates. An
// empty result means equal, and otherwise a failure names one pixel instead of printing whole
// pictures.
std::string FirstDifference(const RgbImage& expected, const RgbImage& actual) {
  if (expected.width != actual.width || expected.height != actual.height) {
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const TRgb e = expected.At(x, y), a = actual.At(x, y);
      if (!(e == a)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(a.r) + "," +
               std::to_string(a.g) + "," + std::to_string(a.b) + ", expected " + std::to_string(e.r) + "," +
               std::to_string(e.g) + "," + std::to_string(e.b);
      }
    }
  }
  return "";
}

TEST_P(GifThumbnails, MatchTheRules) {
  const ThumbCase& c = GetParam();
  test::TempDir dir;
  const std::string source = dir.File("picture.gif");
  test::WriteBytes(source, c.gif.File());

  const std::string smooth = thumbnail::MakeThumbScaleImage(source, c.smoothSize);
  // The path is asserted before the file is read, and the differing prefixes keep the two
  // thumbnails apart in the same directory.
  ASSERT_EQ(smooth, dir.File("thumb_picture.png"));
  EXPECT_EQ(FirstDifference(SmoothReference(Screen(c.gif), c.smoothSize), ReadPng(smooth)), "") << "smooth";

  const std::string stretched = thumbnail::MakeThumbStretchDraw(source, c.stretchSize);
  ASSERT_EQ(stretched, dir.File("thumb1_picture.png"));
  EXPECT_EQ(FirstDifference(StretchReference(c.gif, c.stretchSize), ReadPng(stretched)), "") << "stretched";
}

INSTANTIATE_TEST_SUITE_P(Pictures, GifThumbnails, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A GIF without an image: the smooth thumbnail is the background, the stretched one white.
TEST(GifThumbnailsWithoutFrames, BackgroundAndWhite) {
  // Only the model's colour table is used here; the file is built separately with background index
  // 7, not the model's default of 3.
  GifModel m = Model(100, 50, GifFrameSpec{});
  test::TempDir dir;
  const std::string source = dir.File("empty.gif");
  test::WriteBytes(source, test::GifBuilder(100, 50).GlobalColorTable(m.global).Background(7).Trailer().Bytes());
  const RgbImage smooth = ReadPng(thumbnail::MakeThumbScaleImage(source, 100));
  EXPECT_EQ(smooth.pixels, std::vector<TRgb>(100 * 50, m.global[7]));
  const RgbImage stretched = ReadPng(thumbnail::MakeThumbStretchDraw(source, 100));
  EXPECT_EQ(stretched.pixels, std::vector<TRgb>(100 * 50, TRgb{255, 255, 255}));
}

}  // namespace
}  // namespace velmora
