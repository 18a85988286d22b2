/*
 * Encodes bitmaps through TPngImage and checks the PNG that comes out, down to single bytes. A
 * bitmap is assigned to the picture and saved to bytes or to a file; the result is split into
 * chunks, the IDAT data joined and inflated, and the rows compared with values worked out from the
 * source bitmap. For truecolour, the inflated rows are then compressed again with zlib and must
 * give the same stream, and libpng must read the file too. Further tests cover repeated encoding
 * on one thread, indexed pictures, bitmaps without pixels, and what a successful or failed save
 * leaves in the folder.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <thread>

#include "graphics/core/bitmap.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/png/png_image.h"
#include "support/test_support.h"

namespace velmora::graphics {
namespace {

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// PNG stores its integers with the most significant byte first, so bytes 0, 0, 1, 44 give 300. The
// casts keep the shift by 24 in unsigned arithmetic.
std::uint32_t U32Be(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Splits a PNG file into its chunks, checking the signature and every CRC.
std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& file) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(file.size() >= 8 && std::equal(kSignature, kSignature + 8, file.begin()));
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  // A chunk takes 12 bytes besides its data: length, type and CRC at 4 bytes each. An empty IEND
  // therefore just meets this condition at the end of the file.
  while (at + 12 <= file.size()) {
    const std::uint32_t length = U32Be(&file[at]);
    Chunk chunk{std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                std::vector<std::uint8_t>(file.begin() + static_cast<long>(at + 8),
                                          file.begin() + static_cast<long>(at + 8 + length))};
    // The CRC covers the type and the data but not the length field, hence the start at offset 4
    // and the 4 extra bytes.
    EXPECT_EQ(U32Be(&file[at + 8 + length]), crc32(0, &file[at + 4], length + 4)) << chunk.type;
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  // Fails if fewer than 12 bytes trail the last chunk, which the loop would otherwise pass over
  // silently.
  EXPECT_EQ(at, file.size());
  return chunks;
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& stream, std::size_t expected) {
  // The spare byte exposes a stream that is too long: one byte more shows up in the returned size,
  // and anything beyond that makes uncompress fail for lack of room. With an exact buffer the
  // caller could not tell the first case from a good stream by its size.
  std::vector<std::uint8_t> out(expected + 1);
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  out.resize(size);
  return out;
}

// The filtered rows compressed in one go at level 7 with zlib's defaults.
std::vector<std::uint8_t> DeflateLevel7(const std::vector<std::uint8_t>& raw) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 7), Z_OK);
  // deflateBound is asked after deflateInit because the bound depends on the stream's settings.
  // With that much room a single Z_FINISH call can complete the stream, so Z_STREAM_END is the one
  // right answer.
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(raw.size())));
  z.next_in = const_cast<std::uint8_t*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Reads a PNG with libpng as 8-bit RGB.
std::vector<std::uint8_t> DecodeWithLibpng(const std::vector<std::uint8_t>& file, int& width, int& height) {
  // libpng's simplified interface wants a zeroed structure with the version set before the first
  // call. The format is chosen after the header is read, since reading it fills in the file's own
  // format; PNG_IMAGE_SIZE then depends on that choice.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

// The same size, format and seed give the same bytes on every call, so tests can rebuild a bitmap
// instead of keeping it.
TBitmap NoiseBitmap(int width, int height, TPixelFormat format, unsigned seed) {
  TBitmap bitmap;
  bitmap.AllocateUninitialised(width, height, format);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (auto& byte : bitmap.MutableRow(y)) byte = static_cast<std::uint8_t>(random());
  }
  return bitmap;
}

// The expected number of IDAT chunks follows from the size of the filtered rows and the 65535-byte
// limit, given that noise hardly shrinks.
struct TrueColorCase {
  int width, height;
  TPixelFormat format;
  std::size_t idatChunks;
};
class TrueColorFile : public ::testing::TestWithParam<TrueColorCase> {};

TEST_P(TrueColorFile, HasExactlyTheThumbnailForm) {
  const TrueColorCase c = GetParam();
  const TBitmap bitmap = NoiseBitmap(c.width, c.height, c.format, 7);
  TPngImage png;
  png.Assign(bitmap);
  const auto file = png.SaveToBytes();
  const auto chunks = Chunks(file);

  // The two extra chunks are IHDR and IEND, so this also rules out any ancillary chunk.
  ASSERT_EQ(chunks.size(), c.idatChunks + 2);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_TRUE(chunks.back().data.empty());
  // The upper two bytes of width and height are fixed at 0, so a case must stay below 65536 each
  // way. The tail is bit depth 8, colour type 2 (RGB), then compression, filter and interlace
  // methods, all 0.
  const std::vector<std::uint8_t> ihdr = {0,
                                          0,
                                          static_cast<std::uint8_t>(c.width >> 8),
                                          static_cast<std::uint8_t>(c.width),
                                          0,
                                          0,
                                          static_cast<std::uint8_t>(c.height >> 8),
                                          static_cast<std::uint8_t>(c.height),
                                          8,
                                          2,
                                          0,
                                          0,
                                          0};
  EXPECT_EQ(chunks.front().data, ihdr);

  std::vector<std::uint8_t> stream;
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].type, "IDAT");
    if (i + 2 < chunks.size()) EXPECT_EQ(chunks[i].data.size(), 65535u) << "every IDAT but the last is full";
    // The zlib stream runs on across chunk borders, so the pieces must be joined in file order
    // before inflating.
    stream.insert(stream.end(), chunks[i].data.begin(), chunks[i].data.end());
  }

  // The rows: Sub filter byte, then R, G, B differences from the pixel on the left.
  const std::size_t rowBytes = static_cast<std::size_t>(c.width) * 3;
  const auto raw = Inflate(stream, (rowBytes + 1) * static_cast<std::size_t>(c.height));
  // Has to stop the test on failure, because the loop below indexes raw by these sizes.
  ASSERT_EQ(raw.size(), (rowBytes + 1) * static_cast<std::size_t>(c.height));
  const int sourceBytes = BitsPerPixel(c.format) / 8;
  for (int y = 0; y < c.height; ++y) {
    const std::uint8_t* line = &raw[static_cast<std::size_t>(y) * (rowBytes + 1)];
    ASSERT_EQ(line[0], 1) << "row " << y;
    const auto source = bitmap.Row(y);
    for (int x = 0; x < c.width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(sourceBytes);
        // Bitmap pixels lie as B, G, R, so channel 0 (red) is at offset 2. In a format with four
        // bytes per pixel the fourth is never compared, as the file has no place for it.
        const std::uint8_t value = source[at + 2 - static_cast<std::size_t>(channel)];
        // The first pixel has no left neighbour and counts it as 0; the unsigned offset would wrap
        // below zero there.
        const std::uint8_t left =
            x == 0 ? 0 : source[at - static_cast<std::size_t>(sourceBytes) + 2 - static_cast<std::size_t>(channel)];
        // Differences are taken modulo 256: a value of 10 with 250 on its left is stored as 16.
        ASSERT_EQ(line[1 + static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(channel)],
                  static_cast<std::uint8_t>(value - left));
      }
    }
  }
  // One zlib stream at level 7 with the default window and memory: byte for byte.
  EXPECT_EQ(stream, DeflateLevel7(raw));

  int width = 0, height = 0;
  const auto rgb = DecodeWithLibpng(file, width, height);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  // One red sample is enough to catch swapped channels here, since the raw rows have already been
  // compared in full.
  EXPECT_EQ(rgb[0], bitmap.Row(0)[2]);
}

// Rows take width * 3 + 1 bytes: 200 x 150 gives 601 * 150 = 90150, which needs 2 chunks of at
// most 65535, and 220 x 220 gives 661 * 220 = 145420, which needs 3. The smaller two fit in one.
INSTANTIATE_TEST_SUITE_P(
    Forms, TrueColorFile,
    ::testing::Values(TrueColorCase{200, 150, TPixelFormat::pf24bit, 2},  // noise does not compress: 2 IDATs
                      TrueColorCase{220, 220, TPixelFormat::pfDevice, 3}, TrueColorCase{1, 1, TPixelFormat::pf32bit, 1},
                      TrueColorCase{50, 38, TPixelFormat::pf24bit, 1}),
    [](const auto& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
             test::PixelFormatName(info.param.format);
    });

// A thread keeps its deflate stream and buffers from one file to the next: every file is
// still the one a thread encoding it first writes, whatever came before it, large or small,
// truecolour or indexed, saved to a file or to bytes.
TEST(PngSave, EachFileIsTheSameWhateverTheThreadEncodedBefore) {
  TBitmap indexed;
  indexed.SetPixelFormat(TPixelFormat::pf8bit);
  indexed.SetSize(37, 11);
  for (int y = 0; y < indexed.Height(); ++y) {
    for (auto& byte : indexed.MutableRow(y)) byte = static_cast<std::uint8_t>(y * 7);
  }
  // The order puts small pictures after the big one, so leftovers in a reused buffer would show.
  // The first and last are identical, with all the others encoded between them.
  const std::vector<TBitmap> bitmaps = {NoiseBitmap(200, 150, TPixelFormat::pf24bit, 1),
                                        NoiseBitmap(1200, 400, TPixelFormat::pf32bit, 2),  // over 1 MiB of rows
                                        indexed, NoiseBitmap(3, 2, TPixelFormat::pfDevice, 3),
                                        NoiseBitmap(200, 150, TPixelFormat::pf24bit, 1)};
  const auto bytesOf = [](const TBitmap& bitmap) {
    TPngImage png;
    png.Assign(bitmap);
    return png.SaveToBytes();
  };
  std::vector<std::vector<std::uint8_t>> alone;
  for (const TBitmap& bitmap : bitmaps) {
    // A new thread per bitmap starts with no kept state, which makes its output the reference.
    // Joining at once means no two threads touch the vector together.
    std::thread([&] { alone.push_back(bytesOf(bitmap)); }).join();
  }
  const test::TempDir dir;
  // The second round makes the first bitmap follow the last, and each one follow a complete pass
  // on this same thread.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
      EXPECT_EQ(bytesOf(bitmaps[i]), alone[i]) << "bitmap " << i << ", round " << round;
      TPngImage png;
      png.Assign(bitmaps[i]);
      png.SaveToFile(dir.File("thumb.png"));
      EXPECT_EQ(test::ReadBytes(dir.File("thumb.png")), alone[i]) << "bitmap " << i << ", round " << round;
    }
  }
}

TEST(IndexedFile, BelowSixteenBitsHasAPaletteOfTwoToTheDepth) {
  TBitmap bitmap;
  bitmap.AllocateUninitialised(10, 2, TPixelFormat::pf4bit);
  bitmap.SetPalette({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  for (int y = 0; y < 2; ++y) {
    auto row = bitmap.MutableRow(y);
    // Each byte packs two pixels, the left one in the high half: row 0 alternates between entries
    // 1 and 2, row 1 between 1 and 3.
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(0x12 + y);
  }
  TPngImage png;
  png.Assign(bitmap);
  const auto chunks = Chunks(png.SaveToBytes());
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].data[8], 4);  // bit depth
  EXPECT_EQ(chunks[0].data[9], 3);  // indexed
  EXPECT_EQ(chunks[1].type, "PLTE");
  // Depth 4 means 16 entries of 3 bytes although the bitmap supplies only three. Byte 3 is the
  // first component of entry 1, byte 47 the last of entry 15.
  ASSERT_EQ(chunks[1].data.size(), 16u * 3u);
  EXPECT_EQ(chunks[1].data[3], 4);
  EXPECT_EQ(chunks[1].data[47], 0);  // entries beyond the bitmap's palette are black
  // Ten pixels at 4 bits fill 5 bytes, plus the filter byte: 6 per row. Below 8 bits per pixel the
  // Sub filter works on whole neighbouring bytes, so 0x12 repeated becomes 0x12 and then zeros.
  const auto raw = Inflate(chunks[2].data, 2 * 6);
  const std::vector<std::uint8_t> expected = {1, 0x12, 0, 0, 0, 0, 1, 0x13, 0, 0, 0, 0};
  EXPECT_EQ(raw, expected);
}

TEST(PngSave, ABitmapWithoutPixelsIsNotWritten) {
  TBitmap empty;
  empty.SetWidth(200);
  TPngImage png;
  // Stands outside the try block: assigning such a bitmap must succeed, and only saving it is
  // refused.
  png.Assign(empty);
  try {
    png.SaveToBytes();
    FAIL();
  } catch (const PictureError& e) {
    EXPECT_STREQ(e.what(), msg::kPngWriteEmpty);
  }
}

TEST(PngSave, AssignTakesTheBitmapAsItIsThen) {
  TBitmap bitmap = NoiseBitmap(4, 4, TPixelFormat::pf24bit, 1);
  TPngImage png;
  png.Assign(bitmap);
  const auto before = png.SaveToBytes();
  // Flipping all bits of a byte is certain to change the bitmap, so equal output proves that the
  // picture does not follow later writes.
  bitmap.MutableRow(0)[0] ^= 0xFF;
  EXPECT_EQ(png.SaveToBytes(), before);
}

// Bytes and Save build the same picture for the same seed, so a file can be checked against Bytes
// of the seed it was saved with. Each test gets its own fixture object and with it its own folder.
class PngSaveFile : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> Bytes(unsigned seed) {
    TPngImage png;
    png.Assign(NoiseBitmap(20, 20, TPixelFormat::pf24bit, seed));
    return png.SaveToBytes();
  }
  void Save(unsigned seed, const std::string& path) {
    TPngImage png;
    png.Assign(NoiseBitmap(20, 20, TPixelFormat::pf24bit, seed));
    png.SaveToFile(path);
  }
  // Counts entries of the folder itself without descending, so a leftover temporary file raises
  // the number whatever its name.
  static std::size_t FilesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }
  test::TempDir dir_;
};

TEST_F(PngSaveFile, ReplacesAnExistingFileWholeAndLeavesNoTemporaryFile) {
  const std::string path = dir_.File("thumb_a.png");
  Save(1, path);
  Save(2, path);
  EXPECT_EQ(test::ReadBytes(path), Bytes(2));
  EXPECT_EQ(FilesIn(dir_.Path()), 1u);
}

TEST_F(PngSaveFile, AReadOnlyThumbnailStaysAndTheSaveFails) {
  const std::string path = dir_.File("thumb_a.png");
  Save(1, path);
  // On POSIX, renaming over a read-only file needs write permission on the folder alone, so a save
  // that replaces the file that way succeeds unless it looks at the file's own permission.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  try {
    Save(2, path);
    FAIL() << "the save went through";
  } catch (const PictureError& e) {
    // rfind with position 0 tests for a prefix; what follows it in the message is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + path + "\". ", 0), 0u) << e.what();
  }
  EXPECT_EQ(test::ReadBytes(path), Bytes(1));
  EXPECT_EQ(FilesIn(dir_.Path()), 1u);
}

TEST_F(PngSaveFile, AFolderThatDoesNotExistFails) {
  EXPECT_THROW(Save(1, dir_.File("missing/thumb_a.png")), PictureError);
  // The failed save must not have created the missing folder either, as that would count as an
  // entry.
  EXPECT_EQ(FilesIn(dir_.Path()), 0u);
}

}  // namespace
}  // namespace velmora::graphics
