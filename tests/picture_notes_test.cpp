// What the window says a picture's file holds beyond its pixels, read from the file's own
// metadata with bounds-checked readers: a GIF's frames, the EXIF orientation (JPEG APP1,
// PNG eXIf), and a colour profile (JPEG APP2 pieces, PNG iCCP deflated, PNG sRGB).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/notes/bounded_inflate.h"
#include "graphics/notes/exif_orientation.h"
#include "graphics/notes/icc_profile.h"
#include "graphics/notes/picture_notes.h"
#include "support/gif_builder.h"

namespace velmora::graphics {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU16Be(Bytes& b, unsigned v) { b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)}); }
void PutU32Be(Bytes& b, std::uint32_t v) {
  b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}
void PutText(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }

// A profile of a header and one 'desc' tag: version 2 ASCII text, or version 4 'mluc'.
Bytes IccProfile(const std::string& description, bool version4 = false) {
  Bytes tag;
  if (version4) {
    PutText(tag, "mluc");
    PutU32Be(tag, 0);
    PutU32Be(tag, 1);   // records
    PutU32Be(tag, 12);  // record size
    PutText(tag, "enUS");
    PutU32Be(tag, static_cast<std::uint32_t>(description.size() * 2));
    PutU32Be(tag, 28);  // offset of the text from the tag's start
    for (char c : description) PutU16Be(tag, static_cast<unsigned char>(c));
  } else {
    PutText(tag, "desc");
    PutU32Be(tag, 0);
    PutU32Be(tag, static_cast<std::uint32_t>(description.size() + 1));
    PutText(tag, description);
    tag.push_back(0);
  }
  Bytes profile(128, 0);
  PutU32Be(profile, 1);
  PutText(profile, "desc");
  PutU32Be(profile, 128 + 4 + 12);
  PutU32Be(profile, static_cast<std::uint32_t>(tag.size()));
  profile.insert(profile.end(), tag.begin(), tag.end());
  for (int i = 0; i < 4; ++i) profile[i] = std::uint8_t(profile.size() >> (24 - 8 * i));
  return profile;
}

// An EXIF block whose first directory holds the orientation tag, in either byte order.
Bytes Exif(unsigned orientation, bool bigEndian = false) {
  const auto u16 = [&](Bytes& b, unsigned v) {
    if (bigEndian) return PutU16Be(b, v);
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  const auto u32 = [&](Bytes& b, std::uint32_t v) {
    if (bigEndian) return PutU32Be(b, v);
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  };
  Bytes exif;
  PutText(exif, bigEndian ? "MM" : "II");
  u16(exif, 42);
  u32(exif, 8);
  u16(exif, 2);
  u16(exif, 0x010F);  // the camera's maker first, as cameras write it
  u16(exif, 2);
  u32(exif, 4);
  u32(exif, 0);
  u16(exif, 0x0112);
  u16(exif, 3);
  u32(exif, 1);
  u16(exif, orientation);
  u16(exif, 0);
  u32(exif, 0);
  return exif;
}

Bytes Segment(std::uint8_t marker, const std::string& prefix, const Bytes& body) {
  Bytes segment = {0xFF, marker};
  PutU16Be(segment, static_cast<unsigned>(2 + prefix.size() + body.size()));
  PutText(segment, prefix);
  segment.insert(segment.end(), body.begin(), body.end());
  return segment;
}

// SOI, the segments, then a scan: the notes end where the scan begins.
Bytes Jpeg(const std::vector<Bytes>& segments) {
  Bytes jpeg = {0xFF, 0xD8};
  for (const Bytes& s : segments) jpeg.insert(jpeg.end(), s.begin(), s.end());
  jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9});
  return jpeg;
}

// The profile in APP2 pieces of at most pieceBytes, numbered from 1; skip leaves one out.
std::vector<Bytes> IccPieces(const Bytes& profile, std::size_t pieceBytes, int skip = 0) {
  std::vector<Bytes> pieces;
  const std::size_t count = (profile.size() + pieceBytes - 1) / pieceBytes;
  for (std::size_t i = 0; i < count; ++i) {
    if (int(i) + 1 == skip) continue;
    Bytes body = {std::uint8_t(i + 1), std::uint8_t(count)};
    const std::size_t end = std::min(profile.size(), (i + 1) * pieceBytes);
    body.insert(body.end(), profile.begin() + std::ptrdiff_t(i * pieceBytes), profile.begin() + std::ptrdiff_t(end));
    pieces.push_back(Segment(0xE2, std::string("ICC_PROFILE\0", 12), body));
  }
  return pieces;
}

Bytes Chunk(const std::string& type, const Bytes& data) {
  Bytes chunk;
  PutU32Be(chunk, static_cast<std::uint32_t>(data.size()));
  PutText(chunk, type);
  chunk.insert(chunk.end(), data.begin(), data.end());
  PutU32Be(chunk, static_cast<std::uint32_t>(crc32(crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4),
                                                   data.data(), static_cast<uInt>(data.size()))));
  return chunk;
}

Bytes Png(const std::vector<Bytes>& chunks) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutU32Be(header, 4);
  PutU32Be(header, 4);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  for (const Bytes& c : std::vector<Bytes>{{Chunk("IHDR", header)}}) png.insert(png.end(), c.begin(), c.end());
  for (const Bytes& c : chunks) png.insert(png.end(), c.begin(), c.end());
  for (const Bytes& c : {Chunk("IDAT", {1, 2, 3}), Chunk("IEND", {})}) png.insert(png.end(), c.begin(), c.end());
  return png;
}

Bytes Deflated(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
  out.resize(size);
  return out;
}

Bytes Iccp(const std::string& name, const Bytes& compressed) {
  Bytes data;
  PutText(data, name);
  data.insert(data.end(), {0, 0});
  data.insert(data.end(), compressed.begin(), compressed.end());
  return Chunk("iCCP", data);
}

Bytes Gif(int frames, bool truncateLast = false) {
  test::GifBuilder gif(4, 4);
  gif.GlobalColorTable(test::DistinctColors(4));
  for (int i = 0; i < frames; ++i) {
    gif.Image({.left = 0, .top = 0, .width = 4, .height = 4, .indices = Bytes(16, std::uint8_t(i % 4))});
  }
  Bytes bytes = gif.Trailer().Bytes();
  if (truncateLast) bytes.resize(bytes.size() - 6);
  return bytes;
}

struct NotesCase {
  const char* name;
  Bytes file;
  int frames, orientation;
  std::string profile;
};
class Notes : public ::testing::TestWithParam<NotesCase> {};

TEST_P(Notes, AreReadFromTheFilesOwnMetadata) {
  const NotesCase& c = GetParam();
  const PictureNotes notes = ReadPictureNotes(c.file);
  EXPECT_EQ(notes.frames, c.frames);
  EXPECT_EQ(notes.orientation, c.orientation);
  EXPECT_EQ(notes.colourProfile, c.profile);
  // Cut anywhere or with any byte changed, the file still gives notes and nothing else.
  for (std::size_t size = 0; size < c.file.size(); ++size) {
    ReadPictureNotes(std::span(c.file.data(), size));
  }
  Bytes changed = c.file;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    for (std::uint8_t value : {0x00, 0x7F, 0xFF}) {
      const std::uint8_t kept = changed[i];
      changed[i] = value;
      ReadPictureNotes(changed);
      changed[i] = kept;
    }
  }
}

const Bytes kAdobe = IccProfile("Adobe RGB (1998)");

INSTANTIATE_TEST_SUITE_P(
    Files, Notes,
    ::testing::Values(
        NotesCase{"GifOneFrame", Gif(1), 1, 1, ""}, NotesCase{"GifThreeFrames", Gif(3), 3, 1, ""},
        NotesCase{"GifCutInItsThirdFrame", Gif(3, true), 3, 1, ""},
        NotesCase{"JpegRotatedNinetyLittleEndian", Jpeg({Segment(0xE1, std::string("Exif\0\0", 6), Exif(6))}), 1, 6,
                  ""},
        NotesCase{"JpegRotatedNinetyBigEndian",
                  Jpeg({Segment(0xE0, "JFIF", Bytes(10)), Segment(0xE1, std::string("Exif\0\0", 6), Exif(8, true))}),
                  1, 8, ""},
        NotesCase{"JpegOrientationOutOfRange", Jpeg({Segment(0xE1, std::string("Exif\0\0", 6), Exif(9))}), 1, 1, ""},
        NotesCase{"JpegAdobeRgbInThreePieces", Jpeg(IccPieces(kAdobe, 80)), 1, 1, "Adobe RGB (1998)"},
        NotesCase{"JpegSrgbProfile", Jpeg(IccPieces(IccProfile("sRGB IEC61966-2.1"), 1000)), 1, 1, ""},
        NotesCase{"JpegProfileWithAPieceMissing", Jpeg(IccPieces(kAdobe, 80, 2)), 1, 1, ""},
        NotesCase{"JpegProfileAfterTheScanIsNotRead",
                  [] {
                    Bytes jpeg = Jpeg({});
                    for (const Bytes& piece : IccPieces(kAdobe, 1000)) jpeg.insert(jpeg.end(), piece.begin(), piece.end());
                    return jpeg;
                  }(),
                  1, 1, ""},
        NotesCase{"PngAdobeRgbDeflated", Png({Iccp("ICC Profile", Deflated(kAdobe))}), 1, 1, "Adobe RGB (1998)"},
        NotesCase{"PngVersion4Profile", Png({Iccp("P3", Deflated(IccProfile("Display P3", true)))}), 1, 1,
                  "Display P3"},
        NotesCase{"PngSrgbChunkWins", Png({Chunk("sRGB", {0}), Iccp("x", Deflated(kAdobe))}), 1, 1, ""},
        NotesCase{"PngProfileThatDoesNotInflateIsNamedByItsChunk", Png({Iccp("Custom", {1, 2, 3, 4})}), 1, 1,
                  "Custom"},
        // The format allows one profile: a second is not read, whatever it says.
        NotesCase{"PngOnlyTheFirstProfileCounts",
                  Png({Iccp("First", Deflated(kAdobe)), Iccp("Second", Deflated(IccProfile("Display P3")))}), 1, 1,
                  "Adobe RGB (1998)"},
        NotesCase{"PngEmptyProfileFirst", Png({Iccp("", {}), Iccp("Second", Deflated(kAdobe))}), 1, 1,
                  kUnnamedProfile},
        NotesCase{"PngExifOrientation", Png({Chunk("eXIf", Exif(3, true))}), 1, 3, ""},
        NotesCase{"Bitmap", Bytes{'B', 'M', 0, 0, 0, 0}, 1, 1, ""}),
    [](const ::testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.name); });

// A deflated profile that unpacks into far more than any real one stops at a bound.
TEST(Notes, APngProfileThatInflatesToGigabytesIsReadOnlyInPart) {
  Bytes huge = kAdobe;
  huge.resize(64u << 20, 0);  // 64 MiB of profile, a few kilobytes deflated
  const PictureNotes notes = ReadPictureNotes(Png({Iccp("Big", Deflated(huge))}));
  EXPECT_EQ(notes.colourProfile, "Adobe RGB (1998)");  // its description is at its start
}

// 300,000 empty profiles in a 4 MB file: read as the one profile the format allows, each
// later chunk passed over as it stands.
TEST(Notes, APngOfManyProfilesIsReadAsItsFirst) {
  std::vector<Bytes> chunks(300'000, Iccp("", {}));
  chunks.front() = Iccp("Custom", Deflated(kAdobe));
  const PictureNotes notes = ReadPictureNotes(Png(chunks));
  EXPECT_EQ(notes.colourProfile, "Adobe RGB (1998)");
}

// The output grows with what the stream gives: an empty or broken stream holds next to
// nothing, a real profile about its own size, and none more than the bound.
TEST(BoundedInflate, HoldsWhatTheStreamUnpacksToAndNoMoreThanTheBound) {
  constexpr std::size_t kBound = 4u << 20;
  EXPECT_EQ(InflateBounded({}, kBound).capacity(), 0u);
  const Bytes broken = {1, 2, 3, 4};
  EXPECT_LE(InflateBounded(broken, kBound).capacity(), 256u);
  const Bytes empty = Deflated({});
  const Bytes none = InflateBounded(empty, kBound);
  EXPECT_TRUE(none.empty());
  EXPECT_LE(none.capacity(), 256u);
  const Bytes profile = InflateBounded(Deflated(kAdobe), kBound);
  EXPECT_EQ(profile, kAdobe);
  EXPECT_LE(profile.capacity(), 2 * kAdobe.size());
  Bytes huge(64u << 20, 7);
  const Bytes cut = InflateBounded(Deflated(huge), kBound);
  EXPECT_EQ(cut.size(), kBound);
  EXPECT_EQ(cut.capacity(), kBound);
  // A stream cut short keeps what came out before its end.
  Bytes deflated = Deflated(kAdobe);
  deflated.resize(deflated.size() / 2);
  const Bytes part = InflateBounded(deflated, kBound);
  EXPECT_FALSE(part.empty());
  EXPECT_TRUE(std::equal(part.begin(), part.end(), kAdobe.begin()));
}

TEST(IccDescription, NamesSrgbWhateverItsVersionAndCase) {
  EXPECT_TRUE(IsSrgbDescription(ReadIccDescription(IccProfile("sRGB IEC61966-2.1"))));
  EXPECT_TRUE(IsSrgbDescription(ReadIccDescription(IccProfile("SRGB built-in", true))));
  EXPECT_FALSE(IsSrgbDescription(ReadIccDescription(kAdobe)));
  EXPECT_EQ(ReadIccDescription(Bytes(100, 0)), "");
}

}  // namespace
}  // namespace velmora::graphics
