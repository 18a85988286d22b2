// The PNG reader against libpng: PngSuite, generated pictures of every colour type, bit
// depth, filter and interlace, and one fixture per failure message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/png/png_decode.h"
#include "graphics/png/png_image.h"
#include "support/png_builder.h"
#include "support/test_support.h"

namespace velmora::graphics {
namespace {

using test::DecodeWithLibpng;
using test::MakePng;
using test::OracleImage;
using test::PngBuilder;
using test::PngFileOptions;
using test::PngPixels;

// Reads four bytes as a big-endian number, the order PNG uses for lengths and sizes: 00 00 01 2C
// gives 300. There is no bounds check, so the caller must know that at + 3 lies inside the buffer.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The kind of transparency a file's chunks call for, worked out from the file alone.
PngTransparency ExpectedTransparency(const std::vector<std::uint8_t>& file) {
  // Byte 25 is the colour type: 8 bytes of signature, 8 of IHDR length and name, 8 of width and
  // height, then the bit depth at 24. The file must therefore hold a full IHDR in first place.
  const int colorType = file[25];
  // Types 4 and 6 carry an alpha channel, which settles the answer whatever a tRNS chunk says.
  if (colorType == 4 || colorType == 6) return PngTransparency::Alpha;
  // Walks the chunks from behind the signature. A chunk takes at least 12 bytes (length, name,
  // CRC), so the condition keeps the length and name reads inside the file.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = U32At(file, at);
    const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    if (type == "IDAT") break;
    if (type == "tRNS") {
      // For grey and truecolour the chunk names one colour. Its length is not compared with the
      // colour type here, so this suits files whose tRNS is known to fit.
      if (colorType != 3) return PngTransparency::SingleColor;
      const auto below =
          std::count_if(file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 8 + length),
                        [](std::uint8_t a) { return a != 255; });
      // Exactly one palette entry below 255 can be expressed as a transparent colour; none or
      // several give Alpha. So 255, 128, 255 is SingleColor, while 255, 255 and 0, 128 are both
      // Alpha.
      return below == 1 ? PngTransparency::SingleColor : PngTransparency::Alpha;
    }
    at += 12 + length;
  }
  return PngTransparency::None;
}

// Compares the decoded picture with libpng's, pixel by pixel; empty when they agree.
std::string CompareWithOracle(const TPngImage& png, const OracleImage& oracle) {
  // Sizes are compared first because the loops below run to the oracle's width and height and
  // would read past the rows of a smaller bitmap.
  if (png.Width() != oracle.width || png.Height() != oracle.height) {
    return "size " + std::to_string(png.Width()) + "x" + std::to_string(png.Height()) + " instead of " +
           std::to_string(oracle.width) + "x" + std::to_string(oracle.height);
  }
  const TBitmap& pixels = PngImageInspector::Pixels(png);
  const bool alpha = png.Transparency() == PngTransparency::Alpha;
  // The format fixes the step between pixels used below: 4 bytes when there is an alpha channel, 3
  // otherwise, also for a single transparent colour.
  if (pixels.PixelFormat() != (alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit)) return "wrong pixel format";
  for (int y = 0; y < oracle.height; ++y) {
    const auto row = pixels.Row(y);
    for (int x = 0; x < oracle.width; ++x) {
      const std::uint8_t* want = oracle.At(x, y);
      const std::uint8_t* got = &row[static_cast<std::size_t>(x) * (alpha ? 4 : 3)];
      // The bitmap stores blue, green, red and the oracle red, green, blue, so the outer two
      // channels are compared crosswise.
      bool same = got[0] == want[2] && got[1] == want[1] && got[2] == want[0];
      if (alpha) {
        same = same && got[3] == want[3];
      } else if (png.Transparency() == PngTransparency::SingleColor) {
        // A single transparent colour is a yes or no mask, so whatever alpha libpng gives below
        // 255 counts as transparent. A palette entry with alpha 128 must be in the mask just as
        // one with 0 is.
        same = same && PngImageInspector::Transparent(png, x, y) == (want[3] != 255);
      } else {
        // A picture reported as having no transparency must be opaque in libpng's reading too,
        // otherwise a lost tRNS chunk would go unnoticed.
        same = same && want[3] == 255;
      }
      if (!same) {
        // Both colours are printed as red, green, blue, so the bitmap's bytes are turned round
        // here. The fourth number is the oracle's alpha; the bitmap's own alpha or mask is not
        // printed, so equal colours in the text mean that the transparency differs.
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got[2]) + "," +
               std::to_string(got[1]) + "," + std::to_string(got[0]) + " instead of " + std::to_string(want[0]) + "," +
               std::to_string(want[1]) + "," + std::to_string(want[2]) + "," + std::to_string(want[3]);
      }
    }
  }
  return {};
}

// Every message of the failure table, and the ones the decoder adds.
bool IsReaderMessage(const std::string& text) {
  for (const char* m : {msg::kPngInvalidHeader, msg::kPngIhdrNotFirst, msg::kPngUnexpectedEnd, msg::kPngCrcError,
                        msg::kPngUnknownCritical, msg::kPngIhdrCorrupt, msg::kPngSizeExceeded,
                        msg::kPngUnknownCompression, msg::kPngUnknownInterlace, msg::kPngInvalidPalette,
                        msg::kPngMissingParts, msg::kPngNoData, msg::kPngUnknownFilter}) {
    if (text == m) return true;
  }
  // The zlib message carries zlib's words and code after a fixed start, so only that start can be
  // matched; the others must match in full.
  return text.starts_with(msg::kPngZlibError);
}

// Returns the suite's PNG files in a fixed order. A missing folder gives an empty list instead of
// an exception, which lets the test report it through its own count check.
std::vector<std::filesystem::path> SuiteFiles() {
  std::vector<std::filesystem::path> files;
  const auto dir = test::CorporaDir() / "pngsuite";
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting keeps runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

// Decodes each suite file twice, with libpng from memory and with the reader from disk. Names
// beginning with x mark the corrupt files, which both must refuse; for the rest the transparency
// kind and the pixels must agree. The file's name is traced, so a failure tells which file it
// belongs to.
TEST(PngSuite, EveryValidFileDecodesAsLibpngDoesAndEveryCorruptOneFails) {
  const auto files = SuiteFiles();
  // A lower bound stops the test from passing on an empty or partial folder, where the loop would
  // have little or nothing to check.
  ASSERT_GE(files.size(), 175u) << "PngSuite not found under " << test::CorporaDir();
  int corrupt = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const auto bytes = test::ReadBytes(path.string());
    const OracleImage oracle = DecodeWithLibpng(bytes);
    TPngImage png;
    if (path.filename().string().starts_with("x")) {
      ++corrupt;
      EXPECT_FALSE(oracle.error.empty());
      try {
        png.LoadFromFile(path.string());
        ADD_FAILURE() << "loaded";
      } catch (const PictureError& e) {
        // Any message of the reader will do here; which damage gives which message is settled by
        // the failure table further down.
        EXPECT_TRUE(IsReaderMessage(e.what())) << e.what();
      }
      continue;
    }
    ASSERT_TRUE(oracle.error.empty()) << oracle.error;
    png.LoadFromFile(path.string());
    EXPECT_EQ(png.Transparency(), ExpectedTransparency(bytes));
    EXPECT_EQ(CompareWithOracle(png, oracle), "");
  }
  // Guards the naming rule: if the corrupt files were missing or renamed, the refusal branch would
  // run less often without failing by itself.
  EXPECT_EQ(corrupt, 14);
}

// Generated pictures: every colour type and depth, each filter, both interlace methods.
struct GeneratedCase {
  int colorType;
  int bitDepth;
  bool interlaced;
  int filter;  // 0 to 4, or kFilterCycle
  int width, height;
};

// Builds the test's name from all fields, so that cases differing in any of them keep distinct
// names, as GoogleTest requires. Type 2, depth 8, plain, filter 2 at 21x6 becomes
// type2_depth8_plain_filter2_21x6; a negative filter is written as cycle.
std::string Name(const GeneratedCase& c) {
  return "type" + std::to_string(c.colorType) + "_depth" + std::to_string(c.bitDepth) +
         (c.interlaced ? "_adam7" : "_plain") + "_filter" + (c.filter < 0 ? "cycle" : std::to_string(c.filter)) + "_" +
         std::to_string(c.width) + "x" + std::to_string(c.height);
}

// Gives every index of the bit depth an entry, so no generated sample points outside the palette.
// The products wrap at 256, but 255 - i differs for each entry, so a wrong index always shows as a
// wrong colour. Entry 1 is 37, 254, 16.
std::vector<std::uint8_t> FullPalette(int bitDepth) {
  std::vector<std::uint8_t> plte;
  for (int i = 0; i < (1 << bitDepth); ++i) {
    plte.insert(plte.end(), {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 11 + 5)});
  }
  return plte;
}

class Generated : public ::testing::TestWithParam<GeneratedCase> {};

// Writes a patterned picture with the case's options and decodes it with both decoders. The
// oracle's error is asserted first, because a file libpng refuses would leave nothing to compare
// with.
TEST_P(Generated, DecodesAsLibpngDoes) {
  const GeneratedCase& c = GetParam();
  const PngPixels pixels = test::PatternPixels(c.width, c.height, c.colorType, c.bitDepth, 7);
  PngFileOptions options;
  options.interlaced = c.interlaced;
  options.filter = c.filter;
  options.idatPieceBytes = 97;  // rows and zlib blocks straddle chunk ends
  // Only type 3 needs a palette; the other types are written without one.
  if (c.colorType == 3) options.plte = FullPalette(c.bitDepth);
  const auto file = MakePng(pixels, options);
  const OracleImage oracle = DecodeWithLibpng(file);
  ASSERT_EQ(oracle.error, "");
  TPngImage png;
  png.LoadFromBytes(file);
  // No tRNS is written here, so transparency can come only from the alpha channel of types 4 and
  // 6.
  EXPECT_EQ(png.Transparency(), c.colorType >= 4 ? PngTransparency::Alpha : PngTransparency::None);
  EXPECT_EQ(CompareWithOracle(png, oracle), "");
}

// Lists the 15 pairs of colour type and bit depth that PNG allows, each in three small sizes with
// and without interlacing, then once per fixed filter, and adds four large pictures: 15 * (6 + 5)
// + 4 = 169 cases.
std::vector<GeneratedCase> GeneratedCases() {
  std::vector<GeneratedCase> cases;
  const std::pair<int, int> kinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                                       {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  for (const auto& [type, depth] : kinds) {
    for (bool interlaced : {false, true}) {
      // Odd sizes leave partial bytes at row ends and empty Adam7 passes.
      cases.push_back({type, depth, interlaced, test::kFilterCycle, 13, 11});
      // With a single pixel, only the first Adam7 pass holds anything; the other six are empty and
      // have no filter bytes either.
      cases.push_back({type, depth, interlaced, test::kFilterCycle, 1, 1});
      // At 3 columns the second Adam7 pass, which starts at column 4, is empty while later passes
      // are not, so the decoder must skip a pass in the middle of the stream.
      cases.push_back({type, depth, interlaced, test::kFilterCycle, 3, 9});
    }
    // One filter for all rows, including the first, which has no row above it and so is filtered
    // against zeros. A failure here points at one filter, which the cycling cases cannot do.
    for (int filter = 0; filter <= 4; ++filter) cases.push_back({type, depth, false, filter, 21, 6});
  }
  // Image data of several inflate slices, and rows longer than a slice.
  cases.push_back({2, 8, false, test::kFilterCycle, 700, 200});
  cases.push_back({6, 16, true, test::kFilterCycle, 301, 150});
  // A row is 40000 * 8 = 320,000 bytes plus its filter byte.
  cases.push_back({6, 16, false, test::kFilterCycle, 40000, 3});
  // A width of 65535 must still load, while the failure table has 70000 refused. With two rows,
  // the third and fifth Adam7 passes, which start at rows 4 and 2, are empty.
  cases.push_back({4, 16, true, test::kFilterCycle, 65535, 2});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Generated, ::testing::ValuesIn(GeneratedCases()),
                         [](const auto& info) { return Name(info.param); });

// tRNS: which kind of transparency it makes, which colour the bitmap records and which
// pixels count as transparent. libpng decides the pixels; the kind and the colour are stated.
struct TrnsCase {
  const char* name;
  int colorType;
  int bitDepth;
  std::vector<std::uint8_t> trns;
  PngTransparency kind;
  // The colour at 8 bits a channel, whatever the file's depth; empty unless the kind is
  // SingleColor.
  std::optional<TRgb> recorded;
};

class Trns : public ::testing::TestWithParam<TrnsCase> {};

// Plants the transparent value and near misses in a patterned picture, then checks the kind, the
// recorded colour and, against libpng, every pixel.
TEST_P(Trns, KindColourAndMaskFollowTheChunk) {
  const TrnsCase& c = GetParam();
  PngPixels pixels = test::PatternPixels(19, 7, c.colorType, c.bitDepth, 3);
  // Make sure the transparent value is there, and beside it values that differ from it only
  // in the low byte of a 16-bit sample or only in their palette index.
  for (int y = 0; y < pixels.height; ++y) {
    // Every third column is overwritten: the even ones among them (0, 6, 12, 18) get the
    // transparent value, and the odd ones (3, 9, 15) are where the near misses go.
    for (int x = 0; x < pixels.width; x += 3) {
      for (int ch = 0; ch < pixels.Channels(); ++ch) {
        // A tRNS for grey or truecolour holds one big-endian 16-bit value per channel. A channel
        // it does not cover gets 1, as does the palette index, since entry 1 is the one the
        // palette cases make transparent.
        std::uint16_t v = c.trns.size() >= 2 * static_cast<std::size_t>(ch + 1) && c.colorType != 3
                              ? static_cast<std::uint16_t>((c.trns[2 * ch] << 8) | c.trns[2 * ch + 1])
                              : 1;
        if (c.colorType == 3 && x % 2 == 1) v = 2;  // entry 2 has entry 1's colour, opaque
        if (c.bitDepth == 16 && x % 2 == 1 && c.colorType != 3) v ^= 1;
        // Samples must fit the bit depth before they are written: 0xAB15 at 4 bits becomes 5.
        if (c.bitDepth < 16) v &= static_cast<std::uint16_t>((1u << c.bitDepth) - 1u);
        pixels.At(x, y, ch) = v;
      }
    }
  }
  PngFileOptions options;
  options.trns = c.trns;
  if (c.colorType == 3) {
    options.plte = FullPalette(c.bitDepth);
    options.plte[6] = options.plte[3];
    options.plte[7] = options.plte[4];
    options.plte[8] = options.plte[5];
  }
  const auto file = MakePng(pixels, options);
  TPngImage png;
  png.LoadFromBytes(file);
  EXPECT_EQ(png.Transparency(), c.kind);
  EXPECT_EQ(PngImageInspector::Pixels(png).TransparentColor(), c.recorded);
  EXPECT_EQ(CompareWithOracle(png, DecodeWithLibpng(file)), "");
  // Column 0 always holds the transparent value, so this shows that the mask is not simply empty
  // in both decoders.
  if (c.kind == PngTransparency::SingleColor) EXPECT_TRUE(PngImageInspector::Transparent(png, 0, 0));
}

// Recorded grey values are scaled to 8 bits: 2 at depth 2 is 2 * 85 = 170, and 5 at depth 4 is 5 *
// 17 = 85. A 16-bit sample keeps its high byte, so 0x1234 is recorded as 0x12. The palette colour
// 37, 254, 16 is entry 1 of FullPalette.
INSTANTIATE_TEST_SUITE_P(
    Chunks, Trns,
    ::testing::Values(
        TrnsCase{"Grey8", 0, 8, {0, 77}, PngTransparency::SingleColor, TRgb{77, 77, 77}},
        TrnsCase{"Grey2", 0, 2, {0, 2}, PngTransparency::SingleColor, TRgb{170, 170, 170}},
        // Only the low bits of the value count below 16 bits.
        TrnsCase{"Grey4HighBitsIgnored", 0, 4, {0xAB, 0x15}, PngTransparency::SingleColor, TRgb{85, 85, 85}},
        // Compared at 16 bits: 0x1234 is transparent, 0x1235 beside it is not.
        TrnsCase{"Grey16", 0, 16, {0x12, 0x34}, PngTransparency::SingleColor, TRgb{0x12, 0x12, 0x12}},
        TrnsCase{"Rgb8", 2, 8, {0, 10, 0, 20, 0, 30}, PngTransparency::SingleColor, TRgb{10, 20, 30}},
        TrnsCase{
            "Rgb16", 2, 16, {0xA0, 0x01, 0xB0, 0x02, 0xC0, 0x03}, PngTransparency::SingleColor, TRgb{0xA0, 0xB0, 0xC0}},
        // One entry below 255, even half transparent, is the transparent colour; entry 2 has
        // the same colour and stays opaque.
        TrnsCase{"PaletteOneEntry", 3, 8, {255, 128, 255}, PngTransparency::SingleColor, TRgb{37, 254, 16}},
        TrnsCase{"PaletteTwoEntries", 3, 4, {0, 128}, PngTransparency::Alpha, std::nullopt},
        TrnsCase{"PaletteAllOpaque", 3, 2, {255, 255}, PngTransparency::Alpha, std::nullopt},
        // A tRNS that does not fit the picture is passed over.
        TrnsCase{"GreyWrongLength", 0, 8, {0, 77, 0}, PngTransparency::None, std::nullopt},
        TrnsCase{"PaletteLongerThanPalette", 3, 1, {0, 0, 0}, PngTransparency::None, std::nullopt},
        TrnsCase{"OnAlphaChannel", 4, 8, {0, 1}, PngTransparency::Alpha, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One fixture per failure: a valid file with one change.
struct FailureCase {
  const char* name;
  std::vector<std::uint8_t> file;
  std::string message;
};

// The defaults describe the picture of Small(): 4 by 3, 8 bits, truecolour. They must stay in step
// with it, because the fixtures pair this header with its image data and change one field at a
// time.
std::vector<std::uint8_t> Ihdr(std::uint32_t w = 4, std::uint32_t h = 3, int depth = 8, int type = 2, int interlace = 0,
                               int compression = 0, int filter = 0) {
  return test::IhdrData(w, h, depth, type, interlace, compression, filter);
}

const PngPixels& Small() {
  static const PngPixels pixels = test::PatternPixels(4, 3, 2, 8, 1);
  return pixels;
}

std::vector<std::uint8_t> SmallStream() { return test::EncodeImageData(Small(), false); }

// The intact file behind the damaged fixtures, and the reference picture for the tests that load a
// file with harmless additions.
std::vector<std::uint8_t> Valid() { return PngBuilder().Chunk("IHDR", Ihdr()).Idat(SmallStream()).Iend().Bytes(); }

// Drops bytes from the end; dropped must not exceed the size, or the subtraction wraps. IEND takes
// 12 bytes, so dropping 6 from Valid() leaves half a chunk header and dropping 2 leaves half a
// CRC, which give different messages.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t dropped) {
  bytes.resize(bytes.size() - dropped);
  return bytes;
}

std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// Builds the full text expected for a zlib failure: the fixed start, zlib's words and the code,
// ending for example in "data error (-3)".
std::string Zlib(const char* words, int code) {
  return std::string(msg::kPngZlibError) + words + " (" + std::to_string(code) + ")";
}

// Builds the table of damaged files with the message each must give. The rest of a fixture is kept
// valid where possible, so that the fault under test is the one met first; chunks built with Chunk
// get a fitting CRC for the same reason.
std::vector<FailureCase> FailureCases() {
  const auto stream = SmallStream();
  const auto rows = test::FilteredRows(Small(), false, test::kFilterCycle);
  const std::vector<std::uint8_t> plte2 = {0, 0, 0, 255, 255, 255};
  // 771 bytes is a multiple of 3, so only the number of colours, 257, can be what is refused.
  std::vector<std::uint8_t> plte257(257 * 3, 9);
  std::vector<std::uint8_t> badFilter = rows;
  // A row is one filter byte and 4 * 3 bytes of colour, so the second row starts at 13. Filters
  // run from 0 to 4, which makes 5 the first unknown one.
  badFilter[1 + 4 * 3] = 5;  // the second row's filter byte
  // A zlib header asking for a preset dictionary (FDICT): 0x78 0xBB.
  std::vector<std::uint8_t> dictionary = {0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00};
  std::vector<std::uint8_t> ihdr12 = Ihdr();
  ihdr12.pop_back();
  // Near neighbours differ on purpose. A tRNS of 257 bytes is an error, while the Trns table has
  // one merely longer than its palette passed over. One full row in a complete zlib stream and a
  // stream cut after 4 bytes both count as missing parts, but a block of the reserved type 3 is a
  // zlib error.
  return {
      {"SignatureDamaged", WithByte(Valid(), 1, 'Q'), msg::kPngInvalidHeader},
      {"EmptyFile", {}, msg::kPngInvalidHeader},
      {"SignatureOnlyPart", {0x89, 'P', 'N', 'G'}, msg::kPngInvalidHeader},
      {"TextBeforeIhdr", PngBuilder().Chunk("tEXt", {'a', 0, 'b'}).Chunk("IHDR", Ihdr()).Idat(stream).Iend().Bytes(),
       msg::kPngIhdrNotFirst},
      {"SignatureOnly", PngBuilder().Bytes(), msg::kPngUnexpectedEnd},
      {"NoIend", PngBuilder().Chunk("IHDR", Ihdr()).Idat(stream).Bytes(), msg::kPngUnexpectedEnd},
      {"EndsInsideChunkHeader", Cut(Valid(), 6), msg::kPngUnexpectedEnd},
      {"IdatCrcWrong", PngBuilder().Chunk("IHDR", Ihdr()).ChunkWithCrc("IDAT", stream, 1234).Iend().Bytes(),
       msg::kPngCrcError},
      {"AncillaryCrcWrong",
       PngBuilder().Chunk("IHDR", Ihdr()).ChunkWithCrc("tEXt", {'a', 0}, 0).Idat(stream).Iend().Bytes(),
       msg::kPngCrcError},
      {"CutInsideIend", Cut(Valid(), 2), msg::kPngCrcError},
      {"CutInsideIdat", Cut(PngBuilder().Chunk("IHDR", Ihdr()).Idat(stream).Bytes(), 7), msg::kPngCrcError},
      {"LengthAbove2To31", PngBuilder().Chunk("IHDR", Ihdr()).Raw({0xFF, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't'}).Bytes(),
       msg::kPngCrcError},
      {"UnknownCritical", PngBuilder().Chunk("IHDR", Ihdr()).Chunk("ABCD", {1}).Idat(stream).Iend().Bytes(),
       msg::kPngUnknownCritical},
      {"IhdrTwelveBytes", PngBuilder().Chunk("IHDR", ihdr12).Idat(stream).Iend().Bytes(), msg::kPngIhdrCorrupt},
      {"WidthZero", PngBuilder().Chunk("IHDR", Ihdr(0, 3)).Idat(stream).Iend().Bytes(), msg::kPngIhdrCorrupt},
      {"ColourType1", PngBuilder().Chunk("IHDR", Ihdr(4, 3, 8, 1)).Idat(stream).Iend().Bytes(), msg::kPngIhdrCorrupt},
      {"TruecolourDepth4", PngBuilder().Chunk("IHDR", Ihdr(4, 3, 4, 2)).Idat(stream).Iend().Bytes(),
       msg::kPngIhdrCorrupt},
      {"FilterMethod1", PngBuilder().Chunk("IHDR", Ihdr(4, 3, 8, 2, 0, 0, 1)).Idat(stream).Iend().Bytes(),
       msg::kPngIhdrCorrupt},
      {"SecondIhdr", PngBuilder().Chunk("IHDR", Ihdr()).Chunk("IHDR", Ihdr()).Idat(stream).Iend().Bytes(),
       msg::kPngIhdrCorrupt},
      {"Width70000", PngBuilder().Chunk("IHDR", Ihdr(70000, 3)).Idat(stream).Iend().Bytes(), msg::kPngSizeExceeded},
      {"Height65536", PngBuilder().Chunk("IHDR", Ihdr(4, 65536)).Idat(stream).Iend().Bytes(), msg::kPngSizeExceeded},
      {"Compression1", PngBuilder().Chunk("IHDR", Ihdr(4, 3, 8, 2, 0, 1)).Idat(stream).Iend().Bytes(),
       msg::kPngUnknownCompression},
      {"Interlace2", PngBuilder().Chunk("IHDR", Ihdr(4, 3, 8, 2, 2)).Idat(stream).Iend().Bytes(),
       msg::kPngUnknownInterlace},
      {"PaletteNotMultipleOf3",
       PngBuilder().Chunk("IHDR", Ihdr()).Chunk("PLTE", {1, 2, 3, 4}).Idat(stream).Iend().Bytes(),
       msg::kPngInvalidPalette},
      {"Palette257Colours", PngBuilder().Chunk("IHDR", Ihdr()).Chunk("PLTE", plte257).Idat(stream).Iend().Bytes(),
       msg::kPngInvalidPalette},
      {"Trns257Bytes",
       PngBuilder()
           .Chunk("IHDR", Ihdr(4, 3, 1, 3))
           .Chunk("PLTE", plte2)
           .Chunk("tRNS", std::vector<std::uint8_t>(257, 0))
           .Idat(stream)
           .Iend()
           .Bytes(),
       msg::kPngInvalidPalette},
      {"PaletteMissing", PngBuilder().Chunk("IHDR", Ihdr(4, 3, 8, 3)).Idat(stream).Iend().Bytes(),
       msg::kPngInvalidPalette},
      {"OneRowOfThree",
       PngBuilder().Chunk("IHDR", Ihdr()).Idat(test::Deflate({rows.begin(), rows.begin() + 13})).Iend().Bytes(),
       msg::kPngMissingParts},
      {"ImageDataBrokenByAnotherChunk",
       PngBuilder()
           .Chunk("IHDR", Ihdr())
           .Idat({stream.begin(), stream.begin() + 5})
           .Chunk("tEXt", {'a', 0})
           .Idat({stream.begin() + 5, stream.end()})
           .Iend()
           .Bytes(),
       msg::kPngMissingParts},
      {"StreamCutShort", PngBuilder().Chunk("IHDR", Ihdr()).Idat({stream.begin(), stream.begin() + 4}).Iend().Bytes(),
       msg::kPngMissingParts},
      {"BadBlockType", PngBuilder().Chunk("IHDR", Ihdr()).Idat({0x78, 0x9C, 0x07, 0x00}).Iend().Bytes(),
       Zlib("data error", -3)},
      {"BadZlibHeaderCheck", PngBuilder().Chunk("IHDR", Ihdr()).Idat(WithByte(stream, 1, 0x9D)).Iend().Bytes(),
       Zlib("data error", -3)},
      {"PresetDictionary", PngBuilder().Chunk("IHDR", Ihdr()).Idat(dictionary).Iend().Bytes(),
       Zlib("need dictionary", 2)},
      {"NoIdat", PngBuilder().Chunk("IHDR", Ihdr()).Iend().Bytes(), msg::kPngNoData},
      {"UnknownFilterType", PngBuilder().Chunk("IHDR", Ihdr()).Idat(test::Deflate(badFilter)).Iend().Bytes(),
       msg::kPngUnknownFilter},
  };
}

class Failure : public ::testing::TestWithParam<FailureCase> {};

// Loads a good picture, then the damaged file into the same object. The whole message is compared,
// and afterwards size and pixels must still be those of the first picture. That one is 5 by 2 and
// grey, unlike the 4 by 3 fixtures, so a partly replaced picture would show.
TEST_P(Failure, GivesItsOwnMessageAndKeepsThePicture) {
  const FailureCase& c = GetParam();
  // A picture loaded before stays as it was when the next load fails.
  const auto before = MakePng(test::PatternPixels(5, 2, 0, 8, 4));
  TPngImage png;
  png.LoadFromBytes(before);
  try {
    png.LoadFromBytes(c.file);
    FAIL() << "loaded";
  } catch (const PictureError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
  EXPECT_EQ(png.Width(), 5);
  EXPECT_EQ(png.Height(), 2);
  EXPECT_EQ(CompareWithOracle(png, DecodeWithLibpng(before)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, Failure, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngReader, PassesOverAncillaryChunksAndWhatFollowsTheImageData) {
  const auto stream = SmallStream();
  // Unknown ancillary chunks anywhere, a PLTE in a truecolour picture, extra data after the
  // image in the zlib stream, a stray IDAT after the run, bytes after IEND.
  auto extra = test::FilteredRows(Small(), false, test::kFilterCycle);
  // The picture needs 3 * 13 = 39 bytes; the 5000 more must be neither drawn as rows nor reported
  // as an error.
  extra.insert(extra.end(), 5000, 0);
  const auto file = PngBuilder()
                        .Chunk("IHDR", Ihdr())
                        .Chunk("gAMA", {0, 0, 0xB1, 0x8F})
                        .Chunk("PLTE", {1, 2, 3})
                        .Chunk("zzZZ", {9, 9})
                        .Idat(test::Deflate(extra), 10)
                        .Chunk("tIME", {7, 0xD0, 1, 1, 0, 0, 0})
                        .Chunk("IDAT", {1, 2, 3})
                        .Iend()
                        .Raw({'t', 'r', 'a', 'i', 'l'})
                        .Bytes();
  TPngImage png;
  png.LoadFromBytes(file);
  // The expected pixels come from the plain file, since both files carry the same picture and the
  // additions must not change it.
  EXPECT_EQ(CompareWithOracle(png, DecodeWithLibpng(Valid())), "");
}

// The picture is interlaced, so its first pass is only 38 pixels wide; the size must be the full
// one from the header.
TEST(PngReader, WidthAndHeightComeFromTheHeader) {
  TPngImage png;
  png.LoadFromBytes(MakePng(test::PatternPixels(300, 2, 6, 16, 9), {.interlaced = true}));
  EXPECT_EQ(png.Width(), 300);
  EXPECT_EQ(png.Height(), 2);
}

// The header claims 100 * 11 = 1100 pixels against a budget of 1000, while the image data is that
// of a 4 by 3 picture. The two faults give different messages, so the one that arrives tells which
// check came first.
TEST(PngReader, ThePixelBudgetIsCheckedBeforeAnythingIsAllocated) {
  TPngImage png;
  png.SetReadLimits(ReadLimits{.maxPixels = 1000});
  const auto file = PngBuilder().Chunk("IHDR", Ihdr(100, 11)).Idat(SmallStream()).Iend().Bytes();
  try {
    png.LoadFromBytes(file);
    ADD_FAILURE() << "loaded";
  } catch (const PictureError& e) {
    EXPECT_EQ(std::string(e.what()), msg::Format(msg::kPictureTooLarge, 100, 11, 1000ULL));
  }
  // The limits are the picture's own: with the defaults the same file gets past the budget
  // and fails only where its image data runs short.
  try {
    TPngImage().LoadFromBytes(file);
    ADD_FAILURE() << "loaded";
  } catch (const PictureError& e) {
    EXPECT_EQ(std::string(e.what()), msg::kPngMissingParts);
  }
}

// The fuzz target turns the CRC check off so that mutated files reach the decoder.
TEST(PngReader, CrcChecksCanBeTurnedOff) {
  // The stored CRC is 0 while the image data itself is intact, so with the check off the picture
  // must come out whole. The last expectation loads the same file with default limits and shows
  // that its CRC really is wrong.
  const auto file = PngBuilder().Chunk("IHDR", Ihdr()).ChunkWithCrc("IDAT", SmallStream(), 0).Iend().Bytes();
  TPngImage png;
  png.SetReadLimits(ReadLimits{.checkPngCrc = false});
  EXPECT_NO_THROW(png.LoadFromBytes(file));
  EXPECT_EQ(CompareWithOracle(png, DecodeWithLibpng(Valid())), "");
  EXPECT_THROW(TPngImage().LoadFromBytes(file), PictureError);
}

TEST(PngReader, AFileThatCannotBeOpenedGivesTheFileMessage) {
  TPngImage png;
  const std::string path = "/nonexistent-folder/picture.png";
  try {
    png.LoadFromFile(path);
    FAIL() << "loaded";
  } catch (const PictureError& e) {
    // Only the start is compared, because the reason that follows the path is not fixed by this
    // test.
    EXPECT_TRUE(std::string(e.what()).starts_with("Cannot open file \"" + path + "\". ")) << e.what();
  }
}

}  // namespace
}  // namespace velmora::graphics
