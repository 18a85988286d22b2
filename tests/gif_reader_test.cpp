// The GIF reader: frames as written, the texts of refused files, and the defects it passes over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/gif/gif_image.h"
#include "graphics/gif/gif_reader.h"
#include "support/gif_builder.h"
#include "support/test_support.h"

namespace velmora::graphics {
namespace {

using test::GifBuilder;
using test::GifFrameSpec;
using test::PackCodes;
using Bytes = std::vector<std::uint8_t>;
// Copies the pixels into a plain vector, so that they compare with the Bytes a test wrote whatever
// container the frame holds them in.
Bytes Indices(const GifFrame& frame) { return Bytes(frame.indices.begin(), frame.indices.end()); }

// Draws one value at each multiple of runLength and repeats it up to the next: with 97, pixels 0
// to 96 are alike and a new value comes at 97. The generator is seeded and reduced with a plain
// modulo, so a seed gives the same pixels on every platform. Neither runLength nor colors may be
// 0, and colors may be at most 256 for every value to fit a byte.
std::vector<std::uint8_t> RandomIndices(int width, int height, int colors, std::uint32_t seed, int runLength = 1) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::uint8_t value = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i % static_cast<std::size_t>(runLength) == 0)
      value = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colors));
    indices[i] = value;
  }
  return indices;
}

// Sets the place, size and pixels only; what a test needs beyond that, such as interlacing or a
// local table, it sets on the result. The pixels may be left empty where the frame has none or
// where rawData takes their place.
GifFrameSpec Frame(int left, int top, int width, int height, std::vector<std::uint8_t> indices) {
  GifFrameSpec frameDesc;
  frameDesc.left = left;
  frameDesc.top = top;
  frameDesc.width = width;
  frameDesc.height = height;
  frameDesc.indices = std::move(indices);
  return frameDesc;
}

// A 2 x 2 picture of four colours: the fixture every fault below changes in one place.
GifBuilder Base() {
  // Neither an image nor a trailer is written yet: callers add the block they test and decide
  // whether the file is closed. Each call gives a new builder, so cases share nothing.
  GifBuilder gif(2, 2);
  gif.GlobalColorTable(test::DistinctColors(4));
  return gif;
}
Bytes Valid() { return Base().Image(Frame(0, 0, 2, 2, {0, 1, 2, 3})).Trailer().Bytes(); }
// Works on its own copy, so the caller's file stays whole. A size beyond the end would add zero
// bytes instead of cutting, so it must not exceed the file's length.
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}
// Codes are given as value and width in bits, written as they stand, so a test can make sequences
// no encoder would. At minimum code size 2 they start 3 bits wide, and widen to 4 once entry 7 is
// made: that is why the later codes of some cases are given as 4 bits. The frame is 2 x 2, so four
// pixels fill it.
GifFrameSpec RawFrame(std::vector<std::pair<unsigned, int>> codes, int minCodeSize = 2) {
  GifFrameSpec frameDesc = Frame(0, 0, 2, 2, {});
  frameDesc.minCodeSize = minCodeSize;
  frameDesc.rawData = PackCodes(codes);
  return frameDesc;
}

// --- Frames come back as they were written ---------------------------------------------------

struct RoundTripCase {
  const char* name;
  int width, height, colors;
  int runLength;  // long runs make long strings and fill the code table slowly
  bool interlaced = false;
  // Three flags, switched off one at a time by the cases NoLeadingClear, FullTableNoClear and
  // NoEndCode, in that order.
  test::LzwOptions lzw = {};
  // Set where the code size is not to follow from the colours. With 11 for 16 colours the clear
  // code is 2048 and codes are 12 bits wide from the first, the widest GIF allows; 12 would need
  // 13 bits and is among the refused cases.
  std::optional<int> minCodeSize = std::nullopt;
  // Puts the colours in the frame's own table and leaves the file without a global one, so the
  // reader has only the local table to find them in.
  bool local = false;
};

// The case's name becomes part of the test's name, so names must be unique within a suite and hold
// only letters, digits and underscores. The same goes for the two suites further down.
class GifRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(GifRoundTrip, IndicesAsWritten) {
  const RoundTripCase& c = GetParam();
  GifFrameSpec frameDesc = Frame(0, 0, c.width, c.height, RandomIndices(c.width, c.height, c.colors, 7, c.runLength));
  frameDesc.interlaced = c.interlaced;
  frameDesc.lzw = c.lzw;
  frameDesc.minCodeSize = c.minCodeSize;
  GifBuilder gif(c.width, c.height);
  if (c.local) {
    frameDesc.localColorTable = test::DistinctColors(c.colors);
  } else {
    gif.GlobalColorTable(test::DistinctColors(c.colors));
  }
  // The frame has no control block in front of it, so this also reads an image that stands alone.
  const GifContents read = ReadGif(gif.Image(frameDesc).Trailer().Bytes());
  ASSERT_EQ(read.frames.size(), 1u);
  const GifFrame& frame = read.frames[0];
  EXPECT_EQ(frame.width, c.width);
  EXPECT_EQ(frame.height, c.height);
  EXPECT_EQ(frame.interlaced, c.interlaced);
  // Holds for NoEndCode as well: a frame is complete when its pixels are there, not when an end
  // code was seen.
  EXPECT_TRUE(frame.Complete());
  // Compared in picture order, so the rows of an interlaced frame must have been put back in their
  // places.
  EXPECT_EQ(Indices(frame), frameDesc.indices);
  // A colour table in the file has a power of two entries, so it may be longer than the colours
  // given: the 3 colours of LongRuns need a table of 4.
  EXPECT_EQ(read.ColorTable(frame).size() >= static_cast<std::size_t>(c.colors), true);
  EXPECT_EQ(frame.hasLocalColorTable, c.local);
}

// The sizes are chosen for the paths they reach. 300 x 200 random pixels of 256 colours give
// nearly a code each, and a table has 4096 - 258 = 3838 free entries, so it fills about fifteen
// times. Three interlaced rows are stored as 0, 2, 1: the pass that starts at row 4 has none and
// must be stepped over.
INSTANTIATE_TEST_SUITE_P(
    Encodings, GifRoundTrip,
    ::testing::Values(RoundTripCase{"OnePixelTwoColors", 1, 1, 2, 1}, RoundTripCase{"OddSize", 5, 3, 4, 1},
                      RoundTripCase{"AllIndices", 16, 16, 256, 1},
                      // Enough codes to fill the table several times over, with clear codes.
                      RoundTripCase{"TableFillsAndClears", 300, 200, 256, 1},
                      RoundTripCase{"LongRuns", 300, 200, 3, 97},
                      // A full table without a clear code: the codes go on at 12 bits.
                      RoundTripCase{"FullTableNoClear", 300, 200, 16, 1, false, {true, false, true}},
                      RoundTripCase{"NoLeadingClear", 40, 30, 16, 1, false, {false, true, true}},
                      RoundTripCase{"NoEndCode", 40, 30, 16, 1, false, {true, true, false}},
                      RoundTripCase{"MinCodeSizeOne", 9, 7, 2, 1, false, {}, 1},
                      RoundTripCase{"MinCodeSizeEleven", 100, 100, 16, 1, false, {}, 11},
                      RoundTripCase{"Interlaced", 16, 16, 256, 1, true},
                      RoundTripCase{"InterlacedOddHeights", 7, 13, 8, 1, true},
                      RoundTripCase{"InterlacedThreeRows", 4, 3, 8, 1, true},
                      RoundTripCase{"LocalColorTable", 20, 10, 32, 1, false, {}, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GifReader, KeepsEveryFrameWithItsControlBlockAndTheFileInformation) {
  GifBuilder gif(10, 8);
  gif.GlobalColorTable(test::DistinctColors(8)).Background(5).Looping(3).Comment("Hello ").Comment("World");
  // At (9, 7) with 3 x 2 pixels this frame reaches past the 10 x 8 screen. The reader must keep
  // the place and size as written, without clipping; the expectations on b below rely on it.
  GifFrameSpec second = Frame(9, 7, 3, 2, {1, 2, 3, 4, 5, 6});
  second.localColorTable = test::DistinctColors(7);
  // The arguments are disposal, delay in hundredths of a second and transparent index, as the
  // expectations on frame a show.
  gif.GraphicControl(2, 50, 6).Image(Frame(1, 2, 2, 1, {6, 1}));
  gif.GraphicControl(3, 7, std::nullopt).Image(second);
  // No control block before this one, so that values left over from the second frame, disposal 3
  // and delay 7, would show up in it.
  gif.Image(Frame(0, 0, 1, 1, {4}));
  const GifContents read = ReadGif(gif.Trailer().Bytes());

  EXPECT_EQ(read.width, 10);
  EXPECT_EQ(read.height, 8);
  EXPECT_EQ(read.backgroundIndex, 5);
  EXPECT_EQ(read.BackgroundColor(), test::DistinctColors(8)[5]);
  // Comment blocks are joined with nothing in between: the space comes from the first one.
  EXPECT_EQ(read.comment, "Hello World");
  EXPECT_EQ(read.loopCount, 3);
  ASSERT_EQ(read.frames.size(), 3u);
  const GifFrame& a = read.frames[0];
  EXPECT_EQ((std::vector<int>{a.left, a.top, a.width, a.height, a.disposal, a.delayCs}),
            (std::vector<int>{1, 2, 2, 1, 2, 50}));
  EXPECT_EQ(a.transparentIndex, std::optional<std::uint8_t>(6));
  const GifFrame& b = read.frames[1];
  EXPECT_EQ((std::vector<int>{b.left, b.top, b.width, b.height, b.disposal, b.delayCs}),
            (std::vector<int>{9, 7, 3, 2, 3, 7}));
  EXPECT_FALSE(b.transparentIndex);
  auto padded = test::DistinctColors(7);
  padded.push_back(TRgb{});
  EXPECT_EQ(read.ColorTable(b), padded);  // 7 colours padded with black to 8
  EXPECT_EQ(Indices(b), (Bytes{1, 2, 3, 4, 5, 6}));
  // A control block holds for the next image only.
  EXPECT_EQ(read.frames[2].disposal, 0);
  EXPECT_EQ(read.frames[2].delayCs, 0);
}

TEST(GifReader, ScreenWithoutGlobalTableHasBlackBackground) {
  GifBuilder gif(3, 3);
  GifFrameSpec frameDesc = Frame(0, 0, 1, 1, {1});
  // Entry 1 is not black, so a reader that fell back on the local table for background index 1
  // would be caught.
  frameDesc.localColorTable = {TRgb{255, 255, 255}, TRgb{1, 2, 3}};
  const GifContents read = ReadGif(gif.Background(1).Image(frameDesc).Trailer().Bytes());
  EXPECT_FALSE(read.hasGlobalColorTable);
  EXPECT_EQ(read.BackgroundColor(), TRgb{});
  // The other way to have no background colour: index 200 in a global table of 4 entries gives
  // black too, not a read past the table.
  const GifContents outside = ReadGif(Base().Background(200).Image(Frame(0, 0, 1, 1, {1})).Trailer().Bytes());
  EXPECT_EQ(outside.BackgroundColor(), TRgb{});
}

// --- Files the reader refuses ------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  Bytes bytes;
  // Compared as text, not as a pointer, so a case fails if the file is refused for another reason
  // than the one it was made for.
  const char* message;
};

class GifRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(GifRefused, WithItsMessage) {
  const RefusedCase& c = GetParam();
  // Only PictureError is caught: an exception of another type ends the test as a failure, as does
  // a file read without complaint.
  try {
    ReadGif(c.bytes);
    FAIL() << "read without complaint";
  } catch (const PictureError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

// Adds bytes the builder would not write, such as a block that breaks off or data behind the
// trailer.
Bytes AppendTo(Bytes bytes, const Bytes& tail) {
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}
// Comes to 25, the offset of the first block in a file from Base(). An image descriptor there
// takes 10 bytes, so the minimum code size is at offset 35 and the sub-blocks start at 36; the
// cuts below are counted from these.
const std::size_t kHeaderAndTable = 13 + 4 * 3;  // header, screen descriptor, 4-entry table

// A short file gives the premature end only while its bytes agree with the signature: "GI" does,
// "BM" does not. Code 6 right after a clear code is circular because it names the entry about to
// be made from a previous code, and there is none. After a second clear it must be so again,
// although entry 6 existed before. LiteralOutsideColorTable has a valid 3-bit code 3 but only two
// colours.
INSTANTIATE_TEST_SUITE_P(
    Faults, GifRefused,
    ::testing::Values(
        RefusedCase{"EmptyFile", {}, msg::kGifPrematureEnd},
        RefusedCase{"EndsInSignature", {'G', 'I'}, msg::kGifPrematureEnd},
        RefusedCase{"EndsInScreenDescriptor", Cut(Valid(), 10), msg::kGifPrematureEnd},
        RefusedCase{"EndsInGlobalColorTable", Cut(Valid(), 20), msg::kGifPrematureEnd},
        RefusedCase{"EndsInImageDescriptor", Cut(Valid(), kHeaderAndTable + 5), msg::kGifPrematureEnd},
        RefusedCase{"EndsInLocalColorTable",
                    Cut(Base()
                            .Image([] {
                              // The table of four colours takes 12 bytes and the cut leaves 7 of
                              // them. The frame has pixels, so this is refused; a frame of zero
                              // size that breaks off in its table is passed over, among the
                              // lenient cases.
                              GifFrameSpec s = Frame(0, 0, 2, 2, {0, 1, 2, 3});
                              s.localColorTable = test::DistinctColors(4);
                              return s;
                            }())
                            .Bytes(),
                        kHeaderAndTable + 10 + 7),
                    msg::kGifPrematureEnd},
        RefusedCase{"EndsAfterExtensionIntroducer", AppendTo(Base().Bytes(), {0x21}), msg::kGifPrematureEnd},
        RefusedCase{"EndsInComment", AppendTo(Base().Bytes(), {0x21, 0xFE, 5, 'a', 'b'}), msg::kGifPrematureEnd},
        RefusedCase{"EndsInGraphicControl", AppendTo(Base().Bytes(), {0x21, 0xF9, 4, 1, 0}), msg::kGifPrematureEnd},
        RefusedCase{"OtherSignature",
                    [] {
                      // Only the third letter changes, so all of the signature has to be compared,
                      // not just its start.
                      Bytes b = Valid();
                      b[2] = 'T';
                      return b;
                    }(),
                    msg::kGifBadSignature},
        RefusedCase{"PngFile", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}, msg::kGifBadSignature},
        RefusedCase{"ShortFileOfAnotherKind", {'B', 'M'}, msg::kGifBadSignature},
        RefusedCase{"NoColorTable", GifBuilder(2, 2).Image(Frame(0, 0, 1, 1, {0})).Trailer().Bytes(),
                    msg::kGifInvalidData},
        RefusedCase{"MinCodeSizeZero", Base().Image(RawFrame({{1, 1}, {0, 1}}, 0)).Trailer().Bytes(),
                    msg::kGifInvalidData},
        RefusedCase{"MinCodeSizeTwelve", Base().Image(RawFrame({{4096, 13}, {0, 13}}, 12)).Trailer().Bytes(),
                    msg::kGifInvalidData},
        // Clear code 4, end code 5, first free entry 6: code 7 names no entry yet.
        RefusedCase{"CodeBeyondTable", Base().Image(RawFrame({{4, 3}, {1, 3}, {7, 3}})).Trailer().Bytes(),
                    msg::kGifInvalidData},
        RefusedCase{"LiteralOutsideColorTable",
                    GifBuilder(2, 2)
                        .GlobalColorTable(test::DistinctColors(2))
                        .Image(RawFrame({{4, 3}, {3, 3}, {5, 3}}))
                        .Trailer()
                        .Bytes(),
                    msg::kGifInvalidData},
        RefusedCase{"SelfReferenceAfterClear", Base().Image(RawFrame({{4, 3}, {6, 3}})).Trailer().Bytes(),
                    msg::kGifCircularEntry},
        RefusedCase{"SelfReferenceAtStart", Base().Image(RawFrame({{6, 3}})).Trailer().Bytes(), msg::kGifCircularEntry},
        RefusedCase{"SelfReferenceAfterSecondClear",
                    Base().Image(RawFrame({{4, 3}, {1, 3}, {2, 3}, {4, 3}, {6, 3}})).Trailer().Bytes(),
                    msg::kGifCircularEntry},
        RefusedCase{"GraphicControlOfThreeBytes",
                    Base().GraphicControl(0, 0, std::nullopt, 3).Image(Frame(0, 0, 1, 1, {0})).Trailer().Bytes(),
                    msg::kGifBadIntroducer},
        RefusedCase{"GraphicControlOfFiveBytes", Base().GraphicControl(0, 0, 1, 5).Trailer().Bytes(),
                    msg::kGifBadIntroducer},
        RefusedCase{"PlainTextOfElevenBytes", Base().PlainText("Hi", 11).Trailer().Bytes(), msg::kGifBadIntroducer},
        RefusedCase{"ApplicationIdOfTenBytes", Base().Application("NETSCAPE2.", {{1, 0, 0}}).Trailer().Bytes(),
                    msg::kGifBadAppBlockSize},
        RefusedCase{"LoopingBlockOfUnknownType",
                    Base().Application("NETSCAPE2.0", {{3, 0, 0}}).Image(Frame(0, 0, 1, 1, {0})).Trailer().Bytes(),
                    msg::kGifUnknownExtension}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Defects the reader passes over ---------------------------------------------------------------

struct LenientCase {
  const char* name;
  Bytes bytes;
  // Frames kept, not frames in the file: those of zero width or height do not count.
  std::size_t frames;
  std::size_t firstFrameDecoded;  // pixels of the first frame the data reached
};

class GifLenient : public ::testing::TestWithParam<LenientCase> {};

TEST_P(GifLenient, KeepsWhatWasRead) {
  const LenientCase& c = GetParam();
  const GifContents read = ReadGif(c.bytes);
  // Has to stop the test on a mismatch, since the next line indexes the first frame. Cases that
  // expect no frame give 0 decoded pixels, which is then not looked at.
  ASSERT_EQ(read.frames.size(), c.frames);
  if (c.frames > 0) EXPECT_EQ(read.frames[0].decodedPixels, c.firstFrameDecoded);
}

// Puts the bytes between two good frames, so the frame count tells what the reader did: 2 if it
// stepped over them, 1 if it stopped there and kept what it had.
Bytes TwoFramesWith(const Bytes& between) {
  return Base().Image(Frame(0, 0, 2, 2, {0, 1, 2, 3})).Raw(between).Image(Frame(0, 0, 1, 1, {2})).Trailer().Bytes();
}
Bytes ImageDataCut(std::size_t keepDataBytes) {
  // A frame whose sub-blocks stop after keepDataBytes bytes of the file past the minimum code size.
  const Bytes whole = Base().Image(Frame(0, 0, 2, 2, {0, 1, 2, 3})).Bytes();
  // The 1 is the minimum code size. Keeping 2 bytes more leaves a sub-block's length and one byte
  // of codes: clear code 4 and literal 0 use six bits, the two left make no code, and one pixel is
  // decoded.
  return Cut(whole, kHeaderAndTable + 10 + 1 + keepDataBytes);
}

// Once an image descriptor is whole, an end of the file no longer refuses it: cut at offset 35 the
// frame is kept with 0 pixels, while the cut at 30 among the refused cases is an error. Likewise
// an end code or a lack of data before the last pixel leaves a frame that is partly decoded, not a
// fault.
INSTANTIATE_TEST_SUITE_P(
    Defects, GifLenient,
    ::testing::Values(
        LenientCase{"NoTrailer", Base().Image(Frame(0, 0, 2, 2, {0, 1, 2, 3})).Bytes(), 1, 4},
        LenientCase{"BytesAfterTrailer", AppendTo(Valid(), {0x2C, 1, 2, 3}), 1, 4},
        LenientCase{"UnknownBlockStopsReading", TwoFramesWith({0x99}), 1, 4},
        LenientCase{"ZeroBlockStopsReading", TwoFramesWith({0x00}), 1, 4},
        LenientCase{"UnknownExtensionSkipped", TwoFramesWith({0x21, 0x2A, 3, 'a', 'b', 'c', 0}), 2, 4},
        LenientCase{"UnknownApplicationSkipped",
                    Base().Application("UNKNOWN!XXX", {{1, 2}, {3}}).Image(Frame(0, 0, 1, 1, {3})).Bytes(), 1, 1},
        LenientCase{"PlainTextSkipped", Base().PlainText("Hello").Image(Frame(0, 0, 1, 1, {3})).Bytes(), 1, 1},
        // End code after two of the four pixels.
        LenientCase{"EndCodeEarly", Base().Image(RawFrame({{4, 3}, {1, 3}, {2, 3}, {5, 3}})).Trailer().Bytes(), 1, 2},
        // Two 3-bit codes in one byte: the two bits left over make no code.
        LenientCase{"DataRunsOutEarly", Base().Image(RawFrame({{4, 3}, {1, 3}})).Trailer().Bytes(), 1, 1},
        LenientCase{"FileEndsInImageData", ImageDataCut(2), 1, 1},
        // The codes run out at the empty sub-block; the next frame's bytes are not codes.
        LenientCase{"CodesWantedPastEmptySubBlock",
                    Base()
                        .Image([] {
                          GifFrameSpec s = RawFrame({{4, 3}, {1, 3}});
                          // The two codes take six bits, so they fit one sub-block of one byte,
                          // and the next is the empty one that ends the data. The decoder still
                          // wants pixels there; if it read on it would eat the second frame, and
                          // the count of 2 would fail.
                          s.subBlockSize = 1;
                          return s;
                        }())
                        .Image(Frame(0, 0, 1, 1, {2}))
                        .Trailer()
                        .Bytes(),
                    2, 1},
        // Found by the fuzz target: the same, with a comment block and a one-byte sub-block.
        LenientCase{"FuzzCrashCodesPastEmptySubBlock",
                    {0x47, 0x49, 0x46, 0x38, 0x39, 0x01, 0x61, 0x00, 0x00, 0x01, 0xf2, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0xff, 0xff, 0xff, 0xfe, 0x00, 0xff, 0xff, 0x00, 0xf6, 0x00, 0x00, 0xff, 0x00, 0xff,
                     0xff, 0xff, 0x00, 0xff, 0xff, 0x61, 0x00, 0x21, 0xfe, 0x03, 0xc3, 0x83, 0x28, 0x00, 0x2c,
                     0x00, 0x00, 0x00, 0x00, 0xc5, 0x00, 0x21, 0x00, 0x00, 0x03, 0x02, 0x18, 0x01, 0x00, 0x3b},
                    1,
                    3},
        LenientCase{"FileEndsBeforeMinimumCodeSize", Cut(Valid(), kHeaderAndTable + 10), 1, 0},
        // 1, then 6 = "1 1" defined by itself, then 6 again: five pixels for a frame of four.
        LenientCase{"ExtraPixelsIgnored",
                    Base().Image(RawFrame({{4, 3}, {1, 3}, {6, 3}, {6, 3}, {5, 4}})).Trailer().Bytes(), 1, 4},
        // Once the frame is full, whatever follows in its data is not decoded.
        LenientCase{"FaultAfterLastPixelNotRead",
                    Base().Image(RawFrame({{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {15, 4}})).Trailer().Bytes(), 1, 4},
        LenientCase{"ZeroWidthFrameSkipped", Base().Image(Frame(0, 0, 0, 2, {})).Image(Frame(0, 0, 1, 1, {2})).Bytes(),
                    1, 1},
        LenientCase{"ZeroHeightFrameSkipped", Base().Image(Frame(0, 0, 2, 0, {})).Image(Frame(0, 0, 1, 1, {2})).Bytes(),
                    1, 1},
        // A zero-size frame cut short inside its colour table, as some writers leave it.
        LenientCase{"ZeroSizeFrameEndsFile", AppendTo(Base().Bytes(), {0x2C, 0, 0, 0, 0, 1, 0, 0, 0, 0x80, 0x3B}), 0,
                    0},
        LenientCase{"ZeroSizeScreen", GifBuilder(0, 0).GlobalColorTable(test::DistinctColors(2)).Trailer().Bytes(), 0,
                    0},
        LenientCase{"NoImage", Base().Trailer().Bytes(), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The two blocks differ in every value, so a mixture of them would show: all three must come from
// the first.
TEST(GifReader, SecondControlBlockBeforeOneImageIsPassedOver) {
  const GifContents read =
      ReadGif(Base().GraphicControl(2, 10, 1).GraphicControl(3, 20, 2).Image(Frame(0, 0, 1, 1, {0})).Trailer().Bytes());
  ASSERT_EQ(read.frames.size(), 1u);
  EXPECT_EQ(read.frames[0].transparentIndex, std::optional<std::uint8_t>(1));
  EXPECT_EQ(read.frames[0].disposal, 2);
  EXPECT_EQ(read.frames[0].delayCs, 10);
}

// Index 200 lies outside the table of 4 colours. The reader reports it as no index at all, the
// same as a control block without one.
TEST(GifReader, TransparentIndexOutsideColorTableIsNoTransparency) {
  const GifContents read = ReadGif(Base().GraphicControl(0, 0, 200).Image(Frame(0, 0, 1, 1, {0})).Trailer().Bytes());
  ASSERT_EQ(read.frames.size(), 1u);
  EXPECT_FALSE(read.frames[0].transparentIndex);
}

// Rows an early end leaves uncovered, counted in the order the file stores them.
TEST(GifReader, CoveredWidthFollowsStoredOrder) {
  const auto indices = RandomIndices(3, 9, 4, 1);
  GifFrameSpec plain = Frame(0, 0, 3, 9, indices);
  GifFrameSpec interlaced = plain;
  interlaced.interlaced = true;
  // Takes the frame by value, so plain and interlaced keep their pixels for the comparisons below.
  auto cutAfter = [](GifFrameSpec frameDesc, std::size_t pixels) {
    // Encode only the first pixels of the stored order, then an end code.
    std::vector<std::uint8_t> stored;
    if (frameDesc.interlaced) {
      // The four interlace passes for nine rows: every eighth from 0 (0, 8), every eighth from 4
      // (4), every fourth from 2 (2, 6), every second from 1 (1, 3, 5, 7). The list holds for a
      // height of 9 only and must change with it.
      for (int y : {0, 8, 4, 2, 6, 1, 3, 5, 7})
        stored.insert(stored.end(), frameDesc.indices.begin() + y * 3, frameDesc.indices.begin() + y * 3 + 3);
    } else {
      stored = frameDesc.indices;
    }
    // At most 27, the pixels of the frame: a larger number would add pixels of index 0 instead of
    // cutting.
    stored.resize(pixels);
    frameDesc.rawData = test::LzwEncode(stored, 2);
    return ReadGif(Base().Image(frameDesc).Trailer().Bytes()).frames.at(0);
  };
  // Seven pixels at three a row: two whole rows, one pixel of the third and nothing of the fourth.
  const GifFrame a = cutAfter(plain, 7);
  EXPECT_EQ(a.decodedPixels, 7u);
  EXPECT_EQ((std::vector<int>{a.CoveredWidth(0), a.CoveredWidth(1), a.CoveredWidth(2), a.CoveredWidth(3)}),
            (std::vector<int>{3, 3, 1, 0}));
  const GifFrame b = cutAfter(interlaced, 10);  // rows 0, 8, 4 whole, row 2 one pixel
  std::vector<int> widths;
  for (int y = 0; y < 9; ++y) widths.push_back(b.CoveredWidth(y));
  // Listed by picture row, not in stored order: 10 pixels fill rows 0, 8 and 4, and the tenth is
  // the first of row 2.
  EXPECT_EQ(widths, (std::vector<int>{3, 0, 1, 0, 3, 0, 0, 0, 3}));
  // Just the rows stored whole; they must hold the pixels of the same picture row, not of the same
  // stored row.
  for (int y : {0, 4, 8}) {
    EXPECT_EQ(Bytes(b.Row(y).begin(), b.Row(y).end()), Bytes(indices.begin() + y * 3, indices.begin() + y * 3 + 3));
  }
}

// Every cut and every changed byte of a file with all kinds of blocks is read or refused
// with one of the reader's texts, and what is read can be converted and drawn.
TEST(GifReader, EveryCutAndChangedByteIsReadOrRefused) {
  GifBuilder gif(6, 5);
  gif.GlobalColorTable(test::DistinctColors(8)).Looping(0).Comment("c");
  // Reaches below the 6 x 5 screen, as the second frame does on the right and below, so even files
  // with no change in their sizes make the drawing clip.
  GifFrameSpec interlaced = Frame(1, 1, 4, 9, RandomIndices(4, 9, 8, 3));
  interlaced.interlaced = true;
  gif.GraphicControl(2, 5, 3).Image(interlaced).PlainText("t");
  GifFrameSpec local = Frame(4, 3, 3, 3, RandomIndices(3, 3, 4, 4));
  local.localColorTable = test::DistinctColors(4);
  const Bytes file = gif.Image(local).Trailer().Bytes();

  // Together with the text for too large a picture, which carries numbers and is matched by its
  // beginning, these are the only refusals allowed. A new message in the reader has to be added
  // here.
  const std::vector<std::string> texts = {msg::kGifPrematureEnd,   msg::kGifBadSignature,  msg::kGifInvalidData,
                                          msg::kGifCircularEntry,  msg::kGifBadIntroducer, msg::kGifUnknownExtension,
                                          msg::kGifBadAppBlockSize};
  auto check = [&](const Bytes& bytes, const std::string& what) {
    // A new picture for each variant, so nothing of an earlier load can hide a fault.
    TGIFImage picture;
    try {
      picture.LoadFromBytes(bytes);
    } catch (const PictureError& e) {
      const bool known = std::find(texts.begin(), texts.end(), e.what()) != texts.end() ||
                         std::string(e.what()).starts_with("The picture is too large");
      EXPECT_TRUE(known) << what << ": " << e.what();
      // Refused with a known text: there is no picture to convert or draw.
      return;
    }
    TBitmap converted;
    // Either outcome is accepted, but an exception of another type still fails the test.
    try {
      converted.Assign(picture);  // a changed screen size may exceed the budget here
    } catch (const PictureError&) {
    }
    TBitmap drawn;
    drawn.SetSize(13, 7);
    // Outside any try block: drawing a picture that was loaded may not throw, even if it has no
    // frames or only part of its pixels. The second target starts left of the 13 x 7 bitmap and
    // ends past its right edge, to bring in clipping.
    drawn.Canvas().StretchDraw(TRect{0, 0, 13, 7}, picture);
    drawn.Canvas().StretchDraw(TRect{-3, 2, 40, 5}, picture);
  };
  // Starts with the empty file and ends one byte short of the whole one.
  for (std::size_t size = 0; size < file.size(); ++size) check(Cut(file, size), "cut at " + std::to_string(size));
  for (std::size_t pos = 0; pos < file.size(); ++pos) {
    // Flips the lowest bit, a middle bit, the top bit and all eight. As none of these is 0 the
    // byte differs each time, which a fixed replacement value would not ensure.
    for (std::uint8_t change : {0x01, 0x10, 0x80, 0xFF}) {
      Bytes changed = file;
      changed[pos] ^= change;
      check(changed, "byte " + std::to_string(pos) + " ^ " + std::to_string(change));
    }
  }
}

// --- Untrusted sizes ------------------------------------------------------------------------------

TEST(GifBudget, HugeScreenWithOneSmallFrameKeepsOnlyTheFrame) {
  TGIFImage gif;
  // A budget of 1,048,576 pixels against a screen of 65535 x 65535, about 4.3 billion. Loading
  // must pass all the same, because only the one pixel of the frame is held.
  gif.SetReadLimits(ReadLimits{.maxPixels = 1u << 20});
  gif.LoadFromBytes(GifBuilder(65535, 65535)
                        .GlobalColorTable(test::DistinctColors(2))
                        .Image(Frame(65534, 65534, 1, 1, {1}))
                        .Trailer()
                        .Bytes());
  EXPECT_EQ(gif.Width(), 65535);
  EXPECT_EQ(gif.Height(), 65535);
  ASSERT_EQ(gif.Contents().frames.size(), 1u);
  EXPECT_EQ(gif.Contents().frames[0].indices.size(), 1u);
  // The screen is made only on conversion, where the budget refuses it.
  TBitmap bitmap;
  EXPECT_THROW(bitmap.Assign(gif), PictureError);
}

TEST(GifBudget, FirstFrameAboveBudgetIsRefusedBeforeDecoding) {
  try {
    // The screen is 1 x 1, so it is the frame's own 3.6 billion pixels that go over the budget,
    // and the message must give the frame's size. The builder gets no pixels for it: the
    // descriptor has to be enough for the refusal.
    ReadGif(GifBuilder(1, 1).GlobalColorTable(test::DistinctColors(2)).Image(Frame(0, 0, 60000, 60000, {})).Bytes(),
            ReadLimits{.maxPixels = 1000});
    FAIL() << "no budget check";
  } catch (const PictureError& e) {
    EXPECT_EQ(std::string(e.what()), msg::Format(msg::kPictureTooLarge, 60000, 60000, 1000ull));
  }
}

// Over the budget, a first frame is an error but a later one just ends the reading, and the frames
// before it are kept.
TEST(GifBudget, ManyFramesStopAtTheBudget) {
  const ReadLimits limits{.maxPixels = 100000};
  GifBuilder gif(100, 100);
  gif.GlobalColorTable(test::DistinctColors(2));
  // Frames are filled with 0 and 1 in turn, so that the last one kept can be told from its
  // neighbour.
  for (int i = 0; i < 50; ++i) gif.Image(Frame(0, 0, 100, 100, Bytes(10000, static_cast<std::uint8_t>(i & 1))));
  const GifContents read = ReadGif(gif.Trailer().Bytes(), limits);
  // Ten frames of 10000 pixels each would fill the budget; what each frame costs besides
  // its pixels leaves room for fewer.
  EXPECT_GE(read.frames.size(), 1u);
  EXPECT_LT(read.frames.size(), 10u);
  // The last frame kept must be whole and in its turn: with 9 frames it is number 8, filled with
  // 0; with 8 it is number 7, filled with 1.
  EXPECT_EQ(Indices(read.frames.back()), Bytes(10000, static_cast<std::uint8_t>((read.frames.size() - 1) & 1)));

  // Thousands of one-pixel frames are bounded the same way.
  GifBuilder tiny(1, 1);
  tiny.GlobalColorTable(test::DistinctColors(2));
  // All 5000 frames hold 5000 pixels, far below the budget of 100000. So only what is charged for
  // each frame besides its pixels can stop the reading early, as the upper bound below demands.
  for (int i = 0; i < 5000; ++i) tiny.Image(Frame(0, 0, 1, 1, {1}));
  const GifContents many = ReadGif(tiny.Trailer().Bytes(), limits);
  EXPECT_GT(many.frames.size(), 100u);
  EXPECT_LT(many.frames.size(), 5000u);
}

TEST(GifImage, FailedLoadKeepsThePicture) {
  TGIFImage gif;
  gif.LoadFromBytes(Base().Image(Frame(0, 0, 2, 2, {0, 1, 2, 3})).Trailer().Bytes());
  // The cut falls inside the screen descriptor. The picture loaded before must keep its size,
  // frames and pixels, so a load may replace them only once the new file has been read.
  EXPECT_THROW(gif.LoadFromBytes(Cut(Valid(), 10)), PictureError);
  EXPECT_EQ(gif.Width(), 2);
  ASSERT_EQ(gif.Contents().frames.size(), 1u);
  EXPECT_EQ(Indices(gif.Contents().frames[0]), (Bytes{0, 1, 2, 3}));
}

TEST(GifImage, EmptyFileNamedGifFailsWithPrematureEnd) {
  test::TempDir dir;
  const std::string path = dir.File("empty.gif");
  // Makes a file that exists with no bytes in it, so the refusal comes from reading its contents.
  // The text must be the same as for empty bytes given to the reader directly.
  test::WriteBytes(path, {});
  TGIFImage gif;
  try {
    gif.LoadFromFile(path);
    FAIL() << "loaded";
  } catch (const PictureError& e) {
    EXPECT_STREQ(e.what(), msg::kGifPrematureEnd);
  }
}

}  // namespace
}  // namespace velmora::graphics
