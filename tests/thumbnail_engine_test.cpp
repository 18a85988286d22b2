// Both thumbnails of one file from the one engine call: one read and decode of the picture,
// and thumbnails, results and failures byte for byte those of the two named routines run on
// their own, one after the other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/core/picture_error.h"
#include "graphics/core/row_consumer.h"
#include "graphics/core/row_feed.h"
#include "jpeg_test_util.h"
#include "support/bmp_builder.h"
#include "support/gif_builder.h"
#include "support/png_builder.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora::thumbnail {
namespace {

namespace fs = std::filesystem;

// The cast to unsigned comes before the multiplication, so the product wraps modulo 2^32 instead
// of overflowing an int. The shift leaves 24 bits, enough for one B, G, R pixel. For x = 0, y = 0,
// seed = 1 the mix is 13 ^ 1 = 12 and the result 6986164.
std::uint32_t Mixed(int x, int y, int seed) {
  const auto v = static_cast<std::uint32_t>((x * 37 + y * 91 + seed * 13) ^ (x * y + seed));
  return (v * 2654435761u) >> 8;
}

std::vector<std::uint8_t> Bmp(int width, int height, int bitCount, int seed, bool topDown = false) {
  test::BmpBuilder builder(width, height, bitCount);
  if (topDown) builder.TopDown();
  builder.Pixels([=](int x, int y) {
    const std::uint32_t v = Mixed(x, y, seed);
    // Up to 8 bits the value is a palette index and the modulo keeps it in range: 0 or 1 at 1 bit,
    // 0 to 255 at 8. Above that it is the colour itself, and the top byte of a 32-bit value stays
    // 0.
    return bitCount <= 8 ? v % (1u << bitCount) : v & 0xFFFFFFu;
  });
  return builder.Build();
}

// trns: for a palette picture, the alpha of its first entries.
std::vector<std::uint8_t> Png(int width, int height, int colorType, int seed, int bitDepth = 8,
                              std::vector<std::uint8_t> trns = {}, bool interlaced = false) {
  test::PngFileOptions options;
  options.interlaced = interlaced;
  if (colorType == 3) {
    // Fills as many entries as the bit depth can index, 4 at 2 bits and 256 at 8, so no pixel
    // points past the palette. The casts wrap: entry 37 has red 259, stored as 3. The seed shifts
    // the blue of each entry.
    for (int i = 0; i < (1 << bitDepth); ++i) {
      options.plte.insert(options.plte.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                                               static_cast<std::uint8_t>(i * 3 + seed)});
    }
  }
  options.trns = std::move(trns);
  return test::MakePng(test::PatternPixels(width, height, colorType, bitDepth, static_cast<std::uint32_t>(seed)),
                       options);
}

std::vector<std::uint8_t> Jpeg(int width, int height, test::jpeg::Space space, int seed, bool progressive = false) {
  test::jpeg::Recipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.space = space;
  recipe.progressive = progressive;
  recipe.seed = static_cast<std::uint32_t>(seed);
  return test::jpeg::EncodeJpeg(recipe);
}

std::vector<std::uint8_t> Gif(int width, int height, int seed) {
  std::vector<graphics::TRgb> colors;
  // Red equals the index, so the 256 colours all differ and a wrong index shows as a wrong colour.
  // The table is full, so whatever byte the cast below leaves is a valid index.
  for (int i = 0; i < 256; ++i) {
    colors.push_back(graphics::TRgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 5 + seed),
                                    static_cast<std::uint8_t>(255 - i)});
  }
  test::GifFrameSpec frame;
  frame.width = width;
  frame.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) frame.indices.push_back(static_cast<std::uint8_t>(Mixed(x, y, seed)));
  }
  return test::GifBuilder(width, height)
      .GlobalColorTable(colors)
      .GraphicControl(0, 0, 3)
      .Image(frame)
      .Trailer()
      .Bytes();
}

struct PictureCase {
  // Becomes the end of the test's name, so it must be unique in its table and made of letters,
  // digits and underscores.
  const char* name;
  const char* extension;
  int thumbSize;
  // The picture; each seed gives other pixels of the same size and kind.
  std::function<std::vector<std::uint8_t>(int seed)> make;
};

std::ostream& operator<<(std::ostream& out, const PictureCase& c) { return out << c.name; }

const PictureCase kPictures[] = {
    {"Bmp24Shrunk", ".bmp", 50, [](int s) { return Bmp(301, 203, 24, s); }},
    {"Bmp24TopDown", ".bmp", 60, [](int s) { return Bmp(150, 97, 24, s, true); }},
    {"Bmp24Enlarged", ".bmp", 200, [](int s) { return Bmp(40, 30, 24, s); }},
    {"Bmp32", ".bmp", 50, [](int s) { return Bmp(120, 90, 32, s); }},
    {"Bmp8", ".bmp", 70, [](int s) { return Bmp(130, 170, 8, s); }},
    {"Bmp1", ".bmp", 50, [](int s) { return Bmp(200, 133, 1, s); }},
    {"PngRgb", ".png", 50, [](int s) { return Png(180, 120, 2, s); }},
    {"PngRgba", ".png", 50, [](int s) { return Png(120, 180, 6, s); }},
    {"PngPaletteOneTransparent", ".png", 55, [](int s) { return Png(160, 100, 3, s, 8, {0}); }},
    {"PngPaletteAlpha", ".png", 55,
     [](int s) {
       // Sixteen palette entries at 4 bits, and alpha for the first four; the PNG format makes
       // entries without one opaque.
       return Png(160, 100, 3, s, 4, {0, 128, 255, 7});
     }},
    {"PngPalette2Bit", ".png", 50, [](int s) { return Png(99, 201, 3, s, 2); }},
    {"PngGrey1Bit", ".png", 50, [](int s) { return Png(151, 77, 0, s, 1); }},
    {"PngGreyAlpha16", ".png", 50, [](int s) { return Png(90, 140, 4, s, 16); }},
    {"PngRgb16", ".png", 50, [](int s) { return Png(140, 90, 2, s, 16); }},
    {"PngGreyKey", ".png", 50,
     [](int s) {
       // For a grey PNG the two bytes are one 16-bit sample, high byte first: grey 77 is the
       // transparent value.
       return Png(140, 90, 0, s, 8, {0, 77});
     }},
    {"PngInterlaced", ".png", 50, [](int s) { return Png(130, 95, 6, s, 8, {}, true); }},
    {"PngEnlarged", ".png", 200, [](int s) { return Png(30, 40, 6, s); }},
    {"Jpeg", ".jpg", 50, [](int s) { return Jpeg(200, 150, test::jpeg::Space::YCbCr, s); }},
    {"JpegProgressive", ".jpg", 60, [](int s) { return Jpeg(170, 150, test::jpeg::Space::YCbCr, s, true); }},
    {"JpegGrey", ".jpg", 80, [](int s) { return Jpeg(97, 131, test::jpeg::Space::Grey, s); }},
    {"JpegCmyk", ".jpg", 50, [](int s) { return Jpeg(120, 80, test::jpeg::Space::Cmyk, s); }},
    {"JpegYcck", ".jpg", 50, [](int s) { return Jpeg(80, 120, test::jpeg::Space::Ycck, s); }},
    {"JpegEnlarged", ".jpg", 200, [](int s) { return Jpeg(48, 40, test::jpeg::Space::YCbCr, s); }},
    {"Gif", ".gif", 50, [](int s) { return Gif(90, 60, s); }},
};

// The two thumbnail files of one run, and the results.
struct Outcome {
  std::string scaleResult, stretchResult;
  std::vector<std::uint8_t> scaleFile, stretchFile;
  std::string failure;  // the stretched thumbnail's failure, if any
};

class ThumbnailEngineTest : public ::testing::TestWithParam<PictureCase> {
 protected:
  std::string Source() const { return dir_.File(std::string("picture") + GetParam().extension); }
  void WritePicture(int seed) { test::WriteBytes(Source(), GetParam().make(seed)); }

  void Clean() {
    fs::remove(dir_.File("thumb_picture.png"));
    fs::remove(dir_.File("thumb1_picture.png"));
  }

  // The two routines on their own, with `between` run after the first.
  Outcome Alone(const std::function<void()>& between) {
    Outcome outcome;
    outcome.scaleResult = MakeThumbScaleImage(Source(), GetParam().thumbSize);
    outcome.scaleFile = test::ReadBytes(outcome.scaleResult);
    between();
    // Just the second routine is guarded: its PictureError becomes part of the outcome, to be set
    // against the failure the engine records. An error from the first leaves this function and
    // fails the test.
    try {
      outcome.stretchResult = MakeThumbStretchDraw(Source(), GetParam().thumbSize);
      outcome.stretchFile = test::ReadBytes(outcome.stretchResult);
    } catch (const graphics::PictureError& e) {
      outcome.failure = e.what();
    }
    // Needed before Engine runs, which expects no thumb1_ file at the time it is told of the
    // smooth one; a file left here would fail that check.
    Clean();
    return outcome;
  }

  // The engine, with `between` run when it tells of the smooth thumbnail.
  Outcome Engine(const std::function<void()>& between) {
    Outcome outcome;
    std::vector<ThumbnailMethod> told;
    // The callback runs inside the call, between the two thumbnails, so what `between` does to the
    // source happens while the engine still has the stretched one to finish.
    const ThumbnailPair pair =
        MakeBothThumbnails(Source(), GetParam().thumbSize, [&](ThumbnailMethod method, const ThumbnailResult& result) {
          told.push_back(method);
          if (method == ThumbnailMethod::Smooth) {
            EXPECT_EQ(result.written, dir_.File("thumb_picture.png"));
            outcome.scaleFile = test::ReadBytes(result.written);
            EXPECT_FALSE(fs::exists(dir_.File("thumb1_picture.png"))) << "the stretched file comes after";
            between();
          }
          return true;
        });
    outcome.scaleResult = pair.smooth.written;
    outcome.stretchResult = pair.stretched.written;
    // The engine hands a stretched failure back as a value where the routine throws, so its
    // message is set against what Alone takes from what().
    if (pair.stretched.failure) outcome.failure = pair.stretched.failure->message;
    if (!outcome.stretchResult.empty()) outcome.stretchFile = test::ReadBytes(outcome.stretchResult);
    // Demanded even if the stretched thumbnail failed: one call for each method, smooth first.
    EXPECT_EQ(told, (std::vector<ThumbnailMethod>{ThumbnailMethod::Smooth, ThumbnailMethod::Stretched}));
    Clean();
    return outcome;
  }

  static void ExpectSame(const Outcome& engine, const Outcome& alone) {
    EXPECT_EQ(engine.scaleResult, alone.scaleResult);
    EXPECT_EQ(engine.stretchResult, alone.stretchResult);
    EXPECT_EQ(engine.failure, alone.failure);
    // Two empty files would compare equal below, so the reference has to hold something.
    EXPECT_FALSE(alone.scaleFile.empty());
    EXPECT_TRUE(engine.scaleFile == alone.scaleFile) << "thumb_ differs";
    EXPECT_TRUE(engine.stretchFile == alone.stretchFile) << "thumb1_ differs";
  }

  test::TempDir dir_;
};

TEST_P(ThumbnailEngineTest, BothThumbnailsAreThoseOfTheRoutinesAlone) {
  WritePicture(1);
  const Outcome alone = Alone([] {});
  const Outcome engine = Engine([] {});
  ExpectSame(engine, alone);
  // Rules out that both ways failed alike, which ExpectSame would accept.
  EXPECT_FALSE(alone.stretchFile.empty());
}

// What happens to the file after the smooth thumbnail is written.
struct Change {
  const char* name;
  std::function<void(const std::string& path, const std::function<void(int)>& write)> apply;
};

const Change kChanges[] = {
    // Other pixels written into the same file: same inode, same size.
    {"RewrittenInPlace", [](const std::string&, const std::function<void(int)>& write) { write(2); }},
    // Another file in its place: another inode.
    {"Replaced",
     [](const std::string& path, const std::function<void(int)>& write) {
       // The old file is kept under another name until the new one is written. Were it removed
       // first, the file system could give the new file the same inode number, and the case would
       // no longer differ from a rewrite in place.
       const std::string aside = path + ".old";
       fs::rename(path, aside);
       write(3);
       fs::remove(aside);
     }},
    {"Deleted", [](const std::string& path, const std::function<void(int)>&) { fs::remove(path); }},
};

// The picture is read once: both thumbnails are of the file as it was read, whatever becomes
// of it while the smooth one is shown.
TEST_P(ThumbnailEngineTest, BothThumbnailsComeFromOneRead) {
  WritePicture(1);
  // Made once from seed 1 and used as the reference for the three changes. A second read by the
  // engine would show in the stretched file as the pixels of seed 2 or 3, or as a failure once the
  // file is gone.
  const Outcome unchanged = Alone([] {});
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    const auto write = [this](int seed) { WritePicture(seed); };
    // The change before this one left other pixels or no file, so the seed 1 picture is put back.
    WritePicture(1);
    ExpectSame(Engine([&] { change.apply(Source(), write); }), unchanged);
  }
}

// Takes every row, as the quality figures' reference would, and keeps what it saw.
class RowCounter : public graphics::RowConsumer {
 public:
  explicit RowCounter(const graphics::RowShape& shape) : shape_(shape) {}
  bool Wants(int y) const override { return y >= 0 && y < shape_.height; }
  // The highest row number, not the row that arrives last: in a picture stored bottom up it comes
  // first.
  int LastWantedRow() const override { return shape_.height - 1; }
  void Take(const graphics::PictureRow& row) override { rows.push_back(row.y); }
  std::vector<int> rows;

 private:
  graphics::RowShape shape_;
};

// A consumer of the caller's gets every row of the same decode, once and in order, and the
// thumbnails are those made without it.
TEST_P(ThumbnailEngineTest, MoreConsumersGetEveryRowOfTheSameDecode) {
  WritePicture(1);
  const Outcome alone = Alone([] {});
  // Optional because the row shape it is built from is known only inside the callback; declared
  // out here so that its rows can be read after the call.
  std::optional<RowCounter> counter;
  int height = 0;
  const ThumbnailPair pair = MakeBothThumbnails(Source(), GetParam().thumbSize, {},
                                                [&](const graphics::RowShape& shape, const graphics::RowSource&,
                                                    const MethodFlattenings&, graphics::RowFeed& feed) {
                                                  height = shape.height;
                                                  counter.emplace(shape);
                                                  feed.Add(*counter);
                                                });
  ASSERT_TRUE(counter.has_value());
  std::vector<int> expected(static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
  // Both directions are allowed, chosen by the first and last row seen, but the whole sequence
  // must then match. With three rows 0 1 2 and 2 1 0 pass; 2 0 1 is set against 2 1 0 and fails.
  if (!counter->rows.empty() && counter->rows.front() > counter->rows.back())
    std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(counter->rows, expected);
  EXPECT_EQ(pair.smooth.written, alone.scaleResult);
  EXPECT_TRUE(test::ReadBytes(pair.smooth.written) == alone.scaleFile);
  EXPECT_TRUE(test::ReadBytes(pair.stretched.written) == alone.stretchFile);
  Clean();
}

// The caller may end the work when it is told of the smooth thumbnail: the stretched one is
// then neither made nor written.
TEST_P(ThumbnailEngineTest, TheCallerCanEndTheWorkAfterTheSmoothThumbnail) {
  WritePicture(1);
  const ThumbnailPair pair =
      MakeBothThumbnails(Source(), GetParam().thumbSize, [](ThumbnailMethod, const ThumbnailResult&) { return false; });
  EXPECT_EQ(pair.smooth.written, dir_.File("thumb_picture.png"));
  EXPECT_FALSE(pair.stretched.Attempted());
  EXPECT_FALSE(fs::exists(dir_.File("thumb1_picture.png")));
}

// Damaged files fail in the first routine with the same message, through the engine or not.
struct DamagedCase {
  const char* name;
  const char* extension;
  std::function<std::vector<std::uint8_t>()> make;
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.name; }

// Takes a copy, so the caller's bytes stay whole. The size must not exceed the length, since
// resize would then add zero bytes instead of cutting.
std::vector<std::uint8_t> CutTo(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

const DamagedCase kDamaged[] = {
    {"EmptyBmp", ".bmp", [] { return std::vector<std::uint8_t>{}; }},
    {"BmpCutInItsPixels", ".bmp",
     [] {
       auto b = Bmp(300, 200, 24, 1);
       // b is copied into the call, not moved, so b.size() is right in whichever order the
       // arguments are evaluated.
       return CutTo(b, b.size() / 2);
     }},
    {"BmpBadSignature", ".bmp", [] { return WithByte(Bmp(300, 200, 24, 1), 0, 'X'); }},
    {"PngCutInItsData", ".png",
     [] {
       auto b = Png(300, 200, 2, 1);
       return CutTo(b, b.size() / 2);
     }},
    {"PngWithoutItsEnd", ".png",
     [] {
       auto b = Png(300, 200, 6, 1);
       // An IEND chunk is 12 bytes: length, type and CRC of 4 each, with no data between.
       return CutTo(b, b.size() - 12);
     }},
    {"PngBadCrc", ".png",
     [] {
       auto b = Png(300, 200, 2, 1);
       return WithByte(b, b.size() / 2, b[b.size() / 2] ^ 1);
     }},
    {"PngShortData", ".png",
     [] {
       // The header asks for 200 rows of 1 + 300 * 3 bytes, 180200 in all; the stream unpacks to
       // 10.
       const std::vector<std::uint8_t> raw(10, 0);
       return test::PngBuilder().Chunk("IHDR", test::IhdrData(300, 200, 8, 2)).Idat(test::Deflate(raw)).Iend().Bytes();
     }},
    {"PngBadFilter", ".png",
     [] {
       std::vector<std::uint8_t> raw(static_cast<std::size_t>(200) * (1 + 300 * 3), 0);
       // PNG rows begin with a filter byte, and types 0 to 4 exist. Row 150 starts at 150 * 901 =
       // 135150, so rows 0 to 149 are good before the 9 is met.
       raw[static_cast<std::size_t>(150) * (1 + 300 * 3)] = 9;
       return test::PngBuilder().Chunk("IHDR", test::IhdrData(300, 200, 8, 2)).Idat(test::Deflate(raw)).Iend().Bytes();
     }},
    {"EmptyJpeg", ".jpg", [] { return std::vector<std::uint8_t>{}; }},
    {"JpegCutAfterItsHeader", ".jpg",
     [] {
       auto b = Jpeg(400, 300, test::jpeg::Space::YCbCr, 1);
       return CutTo(b, 700);
     }},
    {"JpegCutHalfway", ".jpg",
     [] {
       auto b = Jpeg(400, 300, test::jpeg::Space::YCbCr, 1);
       return CutTo(b, b.size() / 2);
     }},
    {"JpegProgressiveCut", ".jpg",
     [] {
       auto b = Jpeg(400, 300, test::jpeg::Space::YCbCr, 1, true);
       return CutTo(b, b.size() * 2 / 3);
     }},
};

class DamagedSourceTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSourceTest, FailsOrSucceedsAsTheRoutinesAlone) {
  test::TempDir dir;
  const std::string source = dir.File(std::string("picture") + GetParam().extension);
  test::WriteBytes(source, GetParam().make());
  // Turns a run into one string, so a single comparison covers success or failure, the paths, the
  // message and the files' bytes.
  const auto run = [&](bool engine) {
    std::string outcome;
    try {
      if (engine) {
        const ThumbnailPair pair = MakeBothThumbnails(source, 50);
        // Throws what the engine recorded, so it reaches the same catch as an error of the
        // routines. Smooth comes first because alone its failure keeps the second routine from
        // running.
        for (const ThumbnailResult* result : {&pair.smooth, &pair.stretched}) {
          if (result->failure) throw graphics::PictureError(result->failure->message);
        }
        outcome = "ok " + pair.smooth.written + " " + pair.stretched.written;
      } else {
        outcome = "ok " + MakeThumbScaleImage(source, 50);
        outcome += " " + MakeThumbStretchDraw(source, 50);
      }
      for (const char* written : {"thumb_picture.png", "thumb1_picture.png"}) {
        const std::vector<std::uint8_t> bytes = test::ReadBytes(dir.File(written));
        outcome += " " + std::string(bytes.begin(), bytes.end());
      }
    } catch (const graphics::PictureError& e) {
      outcome = std::string("failed: ") + e.what();
    }
    fs::remove(dir.File("thumb_picture.png"));
    fs::remove(dir.File("thumb1_picture.png"));
    return outcome;
  };
  const std::string alone = run(false);
  // The routines set the expectation: the test itself doesn't fix which damaged files fail, just
  // that both ways agree. An exception that isn't a PictureError escapes run and fails the test.
  EXPECT_EQ(run(true), alone);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSourceTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Pictures, ThumbnailEngineTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::thumbnail
