/*
 * Works out by plain, slow arithmetic which thumbnail a picture must give, and compares written
 * files with it. MakePicture draws a test picture from a seed and EncodeBmp turns it into a file.
 * SmoothThumbnail averages or blends pixels and StretchThumbnail picks or merges them, each taking
 * its dimensions from its own size function, which throws when a side comes out as 0.
 * EncodeThumbnailPng writes the result, and CompareThumbnailFiles names the first difference
 * between two such files, from undecodable data down to a single byte. The functions share no
 * state; inside MakePicture the order of random draws decides the picture.
 */
#include "support/reference_thumbs.h"

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <sstream>

namespace velmora::test::ref {
namespace {

// The nearest integer, a half going to the even neighbour. v - floor(v) is exact in long double.
long long RoundHalfEven(long double v) {
  const long double low = std::floor(v);
  const long double fraction = v - low;
  long long result = static_cast<long long>(low);
  // 2.5 stays 2 because 2 is even, and 3.5 becomes 4. The test is for a remainder other than 0,
  // not for 1, because an odd negative number leaves -1: -0.5 has the floor -1 and is raised to 0.
  if (fraction > 0.5L || (fraction == 0.5L && (result % 2 != 0))) ++result;
  return result;
}

void PutU16Le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void PutU32Le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16Le(out, v & 0xFFFF);
  PutU16Le(out, v >> 16);
}
void PutU32Be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}
// The caller makes sure that four bytes remain at `at`. The casts come before the shifts because a
// byte would otherwise be promoted to a signed int.
std::uint32_t GetU32Be(const std::vector<std::uint8_t>& in, std::size_t at) {
  return std::uint32_t(in[at]) << 24 | std::uint32_t(in[at + 1]) << 16 | std::uint32_t(in[at + 2]) << 8 | in[at + 3];
}

// One draw supplies all three channels, so a colour always moves the generator on by one step.
Rgb RandomRgb(std::mt19937& rng) {
  const std::uint32_t v = rng();
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Where both size functions end when rounding leaves nothing of the shorter side: 1000 x 1 at size
// 100 gives 100 x 0.
[[noreturn]] void ThrowSideZero(int width, int height, int thumbSize, Size thumb) {
  throw ReferenceFailure(Failure::SideZero, SizeText(width, height) + " at size " + std::to_string(thumbSize) +
                                                " gives a " + SizeText(thumb.width, thumb.height) + " thumbnail");
}

// A pattern's value at (x, y) in 0 .. levels - 1; Random draws from rng in row order.
int PatternValue(Pattern pattern, int x, int y, int width, int height, int levels, std::uint32_t seed,
                 std::mt19937& rng) {
  // The seed also varies the widths of the stripes (1 to 3 pixels) and of the checkerboard's cells
  // (1 to 4): seed 5 gives 3 and 2.
  const int period = 1 + int(seed % 3);
  const int cell = 1 + int(seed % 4);
  switch (pattern) {
    case Pattern::Random: return int(rng() % std::uint32_t(levels));
    case Pattern::VerticalStripes: return (x / period) % levels;
    case Pattern::HorizontalStripes: return (y / period) % levels;
    // Only the two ends of the range occur, 0 and levels - 1.
    case Pattern::Checkerboard: return ((x / cell + y / cell) % 2) * (levels - 1);
    case Pattern::Gradient:
      if (levels == 2) {
        // A density ramp: more 1 bits towards the right, scattered by a fixed hash.
        const std::uint32_t h = (std::uint32_t(x) * 2654435761u) ^ (std::uint32_t(y) * 40503u + seed);
        // The hash modulo the width falls below x in about x of width cases, so column 0 has no 1
        // bits and the share grows to the right. Unsigned arithmetic wraps the same way
        // everywhere.
        return int(h % std::uint32_t(width)) < x ? 1 : 0;
      }
      // The mean of a ramp across and a ramp down, each reaching levels - 1 at its far edge. With
      // 256 levels and a picture 11 wide and 1 high, x = 5 gives (127 + 0) / 2 = 63. The max keeps
      // a side of one pixel from dividing by 0.
      return int((std::int64_t(x) * (levels - 1) / std::max(1, width - 1) +
                  std::int64_t(y) * (levels - 1) / std::max(1, height - 1)) /
                 2);
  }
  return 0;
}

}  // namespace

// Row 0 is the top row whatever topDown says; EncodeBmp turns the rows when it writes them.
Rgb Picture::At(int x, int y) const { return Indexed() ? palette[IndexAt(x, y)] : colour[std::size_t(y) * width + x]; }

const char* PatternName(Pattern pattern) {
  switch (pattern) {
    case Pattern::Random: return "random";
    case Pattern::VerticalStripes: return "vstripes";
    case Pattern::HorizontalStripes: return "hstripes";
    case Pattern::Checkerboard: return "checker";
    case Pattern::Gradient: return "gradient";
  }
  return "?";
}

// A single generator supplies the colours first, then the pixels in row order, then the fourth
// bytes. Moving or adding a draw changes the picture that a seed stands for.
Picture MakePicture(int width, int height, int bitsPerPixel, Pattern pattern, bool topDown, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Picture p;
  p.width = width;
  p.height = height;
  p.bitsPerPixel = bitsPerPixel;
  p.topDown = topDown;
  const std::size_t count = std::size_t(width) * height;
  if (p.Indexed()) {
    const int levels = 1 << bitsPerPixel;
    for (int i = 0; i < levels; ++i) p.palette.push_back(RandomRgb(rng));
    // Two equal colours would make every pixel look alike and hide mistakes in the indices, so the
    // top bit of one red is flipped.
    if (levels == 2 && p.palette[0] == p.palette[1]) p.palette[1].r ^= 0x80;
    p.index.resize(count);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        p.index[std::size_t(y) * width + x] =
            std::uint8_t(PatternValue(pattern, x, y, width, height, levels, seed, rng));
    return p;
  }
  // Direct colour: the pattern picks among a few colours, except for noise and the gradient.
  std::vector<Rgb> colours;
  for (int i = 0; i < 5; ++i) colours.push_back(RandomRgb(rng));
  p.colour.resize(count);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb c;
      if (pattern == Pattern::Random) {
        c = RandomRgb(rng);
      } else if (pattern == Pattern::Gradient) {
        // Red rises to the right and green downwards, while blue wraps around: x + y = 37 gives
        // 259, stored as 3.
        c = {std::uint8_t(std::int64_t(x) * 255 / std::max(1, width - 1)),
             std::uint8_t(std::int64_t(y) * 255 / std::max(1, height - 1)), std::uint8_t((x + y) * 7)};
      } else {
        // The number of colours serves as the number of levels: stripes go through all five, and
        // the checkerboard alternates between the first and the last.
        c = colours[PatternValue(pattern, x, y, width, height, int(colours.size()), seed, rng)];
      }
      p.colour[std::size_t(y) * width + x] = c;
    }
  }
  // The fourth byte of a 32-bit pixel is noise, so any use of it as alpha shows.
  if (bitsPerPixel == 32) {
    // Drawn after all colours, so a 24-bit and a 32-bit picture of the same seed, size and pattern
    // have the same colours.
    p.fourth.resize(count);
    for (auto& v : p.fourth) v = std::uint8_t(rng());
  }
  return p;
}

std::vector<std::uint8_t> EncodeBmp(const Picture& p) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
  // 32 = 4 words, so 16 bytes of which the last is padding.
  const std::uint32_t rowBytes = ((std::uint32_t(p.width) * p.bitsPerPixel + 31) / 32) * 4;
  // Room for the full palette at 4 bytes an entry, whatever the picture supplies: 8 bits take 1024
  // bytes and put the pixels at offset 14 + 40 + 1024 = 1078.
  const std::uint32_t paletteBytes = p.Indexed() ? (1u << p.bitsPerPixel) * 4 : 0;
  const std::uint32_t offBits = 14 + 40 + paletteBytes;
  const std::uint32_t imageBytes = rowBytes * std::uint32_t(p.height);
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutU32Le(out, offBits + imageBytes);
  PutU32Le(out, 0);
  PutU32Le(out, offBits);
  PutU32Le(out, 40);
  PutU32Le(out, std::uint32_t(p.width));
  // A negative height tells the reader that the top row comes first. The cast keeps its two's
  // complement bits, so -2 is written as FE FF FF FF.
  PutU32Le(out, std::uint32_t(p.topDown ? -p.height : p.height));
  PutU16Le(out, 1);
  PutU16Le(out, std::uint32_t(p.bitsPerPixel));
  PutU32Le(out, 0);  // uncompressed
  PutU32Le(out, imageBytes);
  PutU32Le(out, 2835);
  PutU32Le(out, 2835);
  // A count of 0 colours used stands for the full palette of the depth, which is why the loop
  // below writes every entry.
  PutU32Le(out, 0);
  PutU32Le(out, 0);
  if (p.Indexed()) {
    for (std::size_t i = 0; i < (1u << p.bitsPerPixel); ++i) {
      const Rgb c = i < p.palette.size() ? p.palette[i] : Rgb{};
      out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
  }
  for (int fileRow = 0; fileRow < p.height; ++fileRow) {
    // Without topDown the file begins with the bottom row, so file row 0 holds y = height - 1.
    const int y = p.topDown ? fileRow : p.height - 1 - fileRow;
    // Starts as zeros, which leaves the padding 0 and lets 1-bit pixels be ORed in.
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int x = 0; x < p.width; ++x) {
      switch (p.bitsPerPixel) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
          if (p.IndexAt(x, y) & 1) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
          break;
        case 8: row[x] = p.IndexAt(x, y); break;
        case 24:
        case 32: {
          const int bytes = p.bitsPerPixel / 8;
          const Rgb c = p.At(x, y);
          row[x * bytes] = c.b;
          row[x * bytes + 1] = c.g;
          row[x * bytes + 2] = c.r;
          if (bytes == 4) row[x * 4 + 3] = p.fourth[std::size_t(y) * p.width + x];
          break;
        }
        default: throw std::logic_error("EncodeBmp: unsupported depth");
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

Size SmoothSize(int width, int height, int thumbSize) {
  const int longer = width < height ? height : width;
  if (longer == 0) throw ReferenceFailure(Failure::FloatDivisionByZero, "longer side 0");
  // Divided in long double and then rounded to double once. SmoothThumbnail repeats exactly this
  // expression, and its blocks fit the size only while the two agree. For 300 x 200 at size 100
  // the sides come to 100 and 66.67, so the thumbnail is 100 x 67.
  const double factor = double(static_cast<long double>(thumbSize) / static_cast<long double>(longer));
  const Size thumb{int(RoundHalfEven(static_cast<long double>(width) * static_cast<long double>(factor))),
                   int(RoundHalfEven(static_cast<long double>(height) * static_cast<long double>(factor)))};
  if (thumb.width == 0 || thumb.height == 0) ThrowSideZero(width, height, thumbSize, thumb);
  return thumb;
}

Size StretchSize(int width, int height, int thumbSize) {
  Size thumb;
  // In this branch the height is the larger side and so not 0; only the other branch has to check
  // its divisor. Integer division drops the fraction, so 300 x 200 at size 100 gives a height of
  // 66, where SmoothSize gives 67.
  if (width < height) {
    thumb.height = thumbSize;
    thumb.width = int(std::int64_t(thumb.height) * width / height);
  } else {
    if (width == 0) throw ReferenceFailure(Failure::DivisionByZero, "width 0");
    thumb.width = thumbSize;
    thumb.height = int(std::int64_t(thumb.width) * height / width);
  }
  if (thumb.width == 0 || thumb.height == 0) ThrowSideZero(width, height, thumbSize, thumb);
  return thumb;
}

Image SmoothThumbnail(const Picture& p, int thumbSize) {
  const Size thumb = SmoothSize(p.width, p.height, thumbSize);
  const int longer = p.width < p.height ? p.height : p.width;
  const double factor = double(static_cast<long double>(thumbSize) / static_cast<long double>(longer));
  Image out{thumb.width, thumb.height, std::vector<Rgb>(std::size_t(thumb.width) * thumb.height)};

  // The width alone chooses the method, for both directions.
  if (thumb.width < p.width) {
    // Shrinking: block ends from the factor in extended precision, cut back to the last pixel.
    auto blockEnds = [&](int i, int sourceSide) {
      // A block runs from the rounded start of pixel i to just before that of pixel i + 1, so
      // blocks meet without gap or overlap. From 8 pixels to 3 the factor is 0.375 and the blocks
      // are 0-2, 3-4 and 5-7.
      long long first = RoundHalfEven(static_cast<long double>(i) / static_cast<long double>(factor));
      long long last = RoundHalfEven(static_cast<long double>(i + 1) / static_cast<long double>(factor)) - 1;
      // A side that was rounded up can reach past the picture. With 200 rows shrunk to 67, the
      // last block would be rows 198 to 200 and is cut to 198 to 199.
      first = std::min<long long>(first, sourceSide - 1);
      last = std::min<long long>(last, sourceSide - 1);
      if (first > last) throw std::logic_error("reference: empty block");
      return std::pair<int, int>(int(first), int(last));
    };
    for (int y = 0; y < thumb.height; ++y) {
      const auto [y0, y1] = blockEnds(y, p.height);
      for (int x = 0; x < thumb.width; ++x) {
        const auto [x0, x1] = blockEnds(x, p.width);
        long long sum[3] = {0, 0, 0};
        for (int sy = y0; sy <= y1; ++sy) {
          for (int sx = x0; sx <= x1; ++sx) {
            const Rgb c = p.At(sx, sy);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
          }
        }
        const long double count = static_cast<long double>(y1 - y0 + 1) * (x1 - x0 + 1);
        // The sums are exact integers, so the mean is rounded only here: a sum of 5 over 2 pixels
        // is 2.5 and becomes 2.
        auto mean = [&](long long s) { return std::uint8_t(RoundHalfEven(static_cast<long double>(s) / count)); };
        out.pixels[std::size_t(y) * thumb.width + x] = {mean(sum[0]), mean(sum[1]), mean(sum[2])};
      }
    }
    return out;
  }

  // Enlarging or keeping the width: one ratio for both directions, every step rounded to double.
  const double ratio = double(static_cast<long double>(thumb.width) / static_cast<long double>(p.width));
  // Reads beyond the right or bottom edge return the last column or row, which the neighbours at u
  // + 1 and m + 1 need.
  auto readAt = [&](long long c, long long n) {
    return p.At(int(std::min<long long>(c, p.width - 1)), int(std::min<long long>(n, p.height - 1)));
  };
  for (int y = 0; y < thumb.height; ++y) {
    const double sy = double(static_cast<long double>(y) / static_cast<long double>(ratio));
    // The base pixel is the nearest one, not the one below, so the fraction can be negative and is
    // then set to 0. At ratio 4, row 1 lies at 0.25 and blends a quarter of the next row, but row
    // 3 lies at 0.75, rounds to source row 1 and takes it unblended.
    const long long m = RoundHalfEven(sy);
    double fy = sy - double(m);
    if (fy < 0) fy = 0;
    for (int x = 0; x < thumb.width; ++x) {
      double sx = double(static_cast<long double>(x) / static_cast<long double>(ratio));
      // The column is held at the last pixel here, where its fraction is 0. Rows are not held; for
      // them readAt does the limiting.
      if (sx > double(p.width - 1)) sx = double(p.width - 1);
      const long long u = RoundHalfEven(sx);
      double fx = sx - double(u);
      if (fx < 0) fx = 0;
      const double oneMinusFx = 1.0 - fx;
      const double oneMinusFy = 1.0 - fy;
      // The four weights share out a total of 1 between the corners, the first digit standing for
      // x and the second for y.
      const double w00 = oneMinusFx * oneMinusFy;
      const double w10 = fx * oneMinusFy;
      const double w01 = oneMinusFx * fy;
      const double w11 = fx * fy;
      const Rgb p00 = readAt(u, m), p10 = readAt(u + 1, m), p01 = readAt(u, m + 1), p11 = readAt(u + 1, m + 1);
      auto blend = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        // The order of the additions is part of the result. Grouping them differently can change
        // the last bit of the sum, and near a half that changes the rounded byte.
        double sum = w00 * double(a);
        sum = sum + w10 * double(b);
        sum = sum + w01 * double(c);
        sum = sum + w11 * double(d);
        return std::uint8_t(RoundHalfEven(sum));
      };
      out.pixels[std::size_t(y) * thumb.width + x] = {
          blend(p00.r, p10.r, p01.r, p11.r), blend(p00.g, p10.g, p01.g, p11.g), blend(p00.b, p10.b, p01.b, p11.b)};
    }
  }
  return out;
}

Image StretchThumbnail(const Picture& p, int thumbSize) {
  const Size thumb = StretchSize(p.width, p.height, thumbSize);
  Image out{thumb.width, thumb.height, std::vector<Rgb>(std::size_t(thumb.width) * thumb.height, Rgb{255, 255, 255})};
  // The source position is always rounded down: 10 pixels to 4 picks 0, 2, 5 and 7. The product is
  // formed in 64 bits so that it cannot overflow.
  auto pick = [](int i, int sourceSide, int thumbSide) { return int(std::int64_t(i) * sourceSide / thumbSide); };
  for (int y = 0; y < thumb.height; ++y) {
    for (int x = 0; x < thumb.width; ++x) {
      Rgb c;
      if (p.bitsPerPixel == 1) {
        // The default mode: the dropped rows and columns are ANDed into the ones kept.
        const int x0 = pick(x, p.width, thumb.width);
        // The block ends just before the next pixel's pick, so 10 pixels to 4 merges 0-1, 2-4, 5-6
        // and 7-9. When enlarging, two picks can coincide, and the max then keeps a block of one
        // pixel.
        const int x1 = std::max(x0, pick(x + 1, p.width, thumb.width) - 1);
        const int y0 = pick(y, p.height, thumb.height);
        const int y1 = std::max(y0, pick(y + 1, p.height, thumb.height) - 1);
        // The AND works on indices, not colours: a single 0 in the block gives palette entry 0,
        // whatever colour that is.
        std::uint8_t merged = 1;
        for (int sy = y0; sy <= y1; ++sy)
          for (int sx = x0; sx <= x1; ++sx) merged &= p.IndexAt(sx, sy);
        c = p.palette[merged];
      } else {
        c = p.At(pick(x, p.width, thumb.width), pick(y, p.height, thumb.height));
      }
      out.pixels[std::size_t(y) * thumb.width + x] = c;
    }
  }
  return out;
}

// The filter, the compression level and the chunk size all show in the file's bytes, which
// CompareThumbnailFiles compares first, so changing one of them changes the expected file even
// when the pixels stay the same.
std::vector<std::uint8_t> EncodeThumbnailPng(const Image& image) {
  // Filtered rows: filter byte 1, then each byte less the byte of the pixel to its left.
  const std::size_t rowBytes = std::size_t(image.width) * 3;
  std::vector<std::uint8_t> raw;
  raw.reserve((rowBytes + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.At(x, y);
      row.insert(row.end(), {c.r, c.g, c.b});
    }
    raw.push_back(1);
    // The difference wraps modulo 256. The first pixel has no left neighbour and is stored as it
    // is.
    for (std::size_t i = 0; i < rowBytes; ++i) raw.push_back(std::uint8_t(row[i] - (i >= 3 ? row[i - 3] : 0)));
  }

  z_stream zs{};
  if (deflateInit(&zs, 7) != Z_OK) throw std::runtime_error("deflateInit failed");
  // deflateBound allows for the worst case, so a single call with Z_FINISH can complete the
  // stream.
  std::vector<std::uint8_t> compressed(deflateBound(&zs, uLong(raw.size())));
  zs.next_in = raw.data();
  zs.avail_in = uInt(raw.size());
  zs.next_out = compressed.data();
  zs.avail_out = uInt(compressed.size());
  const int status = deflate(&zs, Z_FINISH);
  // total_out is read before deflateEnd, and the status is tested after it, so that zlib's memory
  // is released on failure too.
  compressed.resize(zs.total_out);
  deflateEnd(&zs);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&file](const char* type, const std::uint8_t* data, std::size_t size) {
    PutU32Be(file, std::uint32_t(size));
    // The CRC covers the type and the data as they already stand in the file, starting here, after
    // the length.
    const std::size_t typeAt = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data, data + size);
    PutU32Be(file, std::uint32_t(crc32(0, file.data() + typeAt, uInt(4 + size))));
  };
  std::vector<std::uint8_t> ihdr;
  PutU32Be(ihdr, std::uint32_t(image.width));
  PutU32Be(ihdr, std::uint32_t(image.height));
  // 8 bits a sample, truecolour, then compression 0, filter method 0 and no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", ihdr.data(), ihdr.size());
  // 150000 compressed bytes become chunks of 65535, 65535 and 18930.
  for (std::size_t at = 0; at < compressed.size(); at += 65535)
    chunk("IDAT", compressed.data() + at, std::min<std::size_t>(65535, compressed.size() - at));
  chunk("IEND", nullptr, 0);
  return file;
}

Image DecodePng(const std::vector<std::uint8_t>& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    throw std::runtime_error(std::string("libpng: ") + png.message);
  // The format has to be set between the two libpng calls: it decides the conversion as well as
  // the buffer size computed next, 3 bytes a pixel.
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("libpng: " + message);
  }
  Image image{int(png.width), int(png.height), std::vector<Rgb>(std::size_t(png.width) * png.height)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = {buffer[i * 3], buffer[i * 3 + 1], buffer[i * 3 + 2]};
  return image;
}

// Lists each chunk's type and length, such as "IHDR(13) IEND(0) ", for failure messages. It has to
// cope with damaged files, so lengths are checked before they are followed. CRCs are not verified.
std::string DescribeChunks(const std::vector<std::uint8_t>& bytes) {
  std::ostringstream out;
  // Skips the signature without looking at it.
  std::size_t at = 8;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t length = GetU32Be(bytes, at);
    out << std::string(bytes.begin() + at + 4, bytes.begin() + at + 8) << '(' << length << ") ";
    // Written as a subtraction, which cannot go below 0 because the loop has checked for 8 bytes;
    // adding a huge length to `at` could overflow where size_t has 32 bits.
    if (length > bytes.size() - at - 8) {
      out << "[cut short]";
      break;
    }
    // Length, type and CRC take 12 bytes besides the data.
    at += 12 + std::size_t(length);
  }
  // One to seven bytes are left, too few for another length and type.
  if (at < bytes.size() && at + 8 > bytes.size()) out << "[" << bytes.size() - at << " stray bytes]";
  return out.str();
}

// An empty string means that the files are identical. Otherwise the checks go from coarse to fine
// and the first that fails is reported: decoding, size, pixels, and last the bytes of files with
// equal pixels.
std::string CompareThumbnailFiles(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual) {
  if (expected == actual) return {};
  std::ostringstream out;
  Image want;
  Image got;
  try {
    want = DecodePng(expected);
    got = DecodePng(actual);
  } catch (const std::exception& e) {
    out << "the written file does not decode (" << e.what() << "); chunks written: " << DescribeChunks(actual);
    return out.str();
  }
  if (want.width != got.width || want.height != got.height) {
    out << "thumbnail is " << SizeText(got.width, got.height) << ", expected " << SizeText(want.width, want.height);
    return out.str();
  }
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < want.pixels.size(); ++i) {
    // The count goes up only for a differing pixel, and its old value of 0 marks the first one.
    if (want.pixels[i] != got.pixels[i] && differing++ == 0) first = i;
  }
  if (differing != 0) {
    const Rgb w = want.pixels[first];
    const Rgb g = got.pixels[first];
    // The index is turned back into a position: at width 100, index 205 is x 5, y 2.
    out << differing << " of " << want.pixels.size() << " pixels differ; first at (x " << first % want.width << ", y "
        << first / want.width << "): expected (" << int(w.r) << ", " << int(w.g) << ", " << int(w.b) << "), got ("
        << int(g.r) << ", " << int(g.g) << ", " << int(g.b) << ")";
    return out.str();
  }
  // When one file is the beginning of the other, this stops at the shorter length.
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  out << "pixels are equal but the files differ from byte " << at << " (sizes " << expected.size() << " expected, "
      << actual.size() << " written); chunks expected: " << DescribeChunks(expected)
      << "; written: " << DescribeChunks(actual);
  return out.str();
}

}  // namespace velmora::test::ref
