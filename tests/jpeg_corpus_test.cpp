// The JPEG corpora and both thumbnail routines against djpeg: every picture decodes to
// djpeg's pixels or fails with the library's number as the corpus listing records it, and
// both thumbnail files of every kind of JPEG hold what ScaleImage and the pick rule make of
// djpeg's decode.
#include <gtest/gtest.h>

#include <jerror.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/draw/resample.h"
#include "graphics/jpeg/jpeg_image.h"
#include "jpeg_test_util.h"
#include "thumbnail/thumbnail.h"

namespace velmora::graphics {
namespace {

using test::jpeg::ErrorOf;
using test::jpeg::SameRows;

namespace fs = std::filesystem;
using test::jpeg::Pixels;

// One line of the corpus listing: what libjpeg-turbo does with the file.
struct ListedFile {
  std::string path;  // relative to the jpeg folder
  bool fails = false;
  int code = 0;  // the library's message number when it fails
};

fs::path JpegCorpus() { return test::CorporaDir() / "jpeg"; }

std::vector<ListedFile> ReadListing() {
  std::ifstream in(JpegCorpus() / "libjpeg-turbo-results.txt");
  std::vector<ListedFile> files;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ListedFile f;
    std::string width, height, components, space, progressive, result, detail;
    fields >> f.path >> width >> height >> components >> space >> progressive >> result >> detail;
    f.fails = result == "error";
    if (f.fails) f.code = std::stoi(detail.substr(1));
    files.push_back(f);
  }
  return files;
}

// Empty when drawing a fresh picture (picked rows only) and drawing the whole decoded picture
// give the same bytes for thumbnail shapes and for every destination height.
std::string StretchMismatch(const std::vector<std::uint8_t>& bytes, const TJPEGImage& decoded) {
  std::vector<TRect> rects = {{0, 0, 200, 200 * decoded.Height() / decoded.Width()},
                              {0, 0, 50 * decoded.Width() / decoded.Height(), 50},
                              {0, 0, decoded.Width() * 3, decoded.Height() * 2}};
  const int tallest = std::min(decoded.Height() + 2, 400);
  for (int height = 1; height <= tallest; ++height) rects.push_back({0, 0, 2, height});
  for (const TRect& rect : rects) {
    if (rect.Width() <= 0 || rect.Height() <= 0) continue;
    TBitmap expected, actual;
    expected.SetSize(rect.Width(), rect.Height());
    actual.SetSize(rect.Width(), rect.Height());
    decoded.StretchDrawOn(expected, rect);
    TJPEGImage fresh;
    fresh.LoadFromBytes(bytes);
    fresh.StretchDrawOn(actual, rect);
    if (!SameRows(expected, actual)) return std::to_string(rect.Width()) + "x" + std::to_string(rect.Height());
  }
  return {};
}

TEST(JpegCorpus, EveryFileDecodesAsDjpegDoesOrFailsWithTheListedNumber) {
  const std::vector<ListedFile> listing = ReadListing();
  ASSERT_GE(listing.size(), 100u) << "the corpus listing is missing: " << JpegCorpus();
  std::map<std::string, bool> listed;
  for (const ListedFile& f : listing) listed[f.path] = true;
  for (const auto& entry : fs::recursive_directory_iterator(JpegCorpus())) {
    if (entry.path().extension() == ".jpg") {
      EXPECT_TRUE(listed.count(fs::relative(entry.path(), JpegCorpus()).string())) << entry.path();
    }
  }

  int decoded = 0, failed = 0;
  for (const ListedFile& f : listing) {
    SCOPED_TRACE(f.path);
    const std::string path = (JpegCorpus() / f.path).string();
    const std::vector<std::uint8_t> bytes = test::ReadBytes(path);
    TJPEGImage picture;
    TBitmap bitmap;
    const std::string error = ErrorOf([&] {
      picture.LoadFromFile(path);
      bitmap.Assign(picture);
    });
    if (bytes.empty()) {
      // The library refuses an empty file (the listing's #42); the program loads it as 0 x 0.
      EXPECT_EQ(error, "");
      EXPECT_EQ(picture.Width(), 0);
      EXPECT_FALSE(bitmap.HasPixels());
      continue;
    }
    if (f.fails) {
      ++failed;
      EXPECT_EQ(error, msg::Format(msg::kJpegError, f.code));
      // A file that loads and then fails fails the same way when drawn first.
      TJPEGImage fresh;
      if (ErrorOf([&] { fresh.LoadFromBytes(bytes); }).empty() && fresh.Width() > 0) {
        TBitmap dest;
        dest.SetSize(16, 16);
        EXPECT_EQ(ErrorOf([&] { fresh.StretchDrawOn(dest, TRect{0, 0, 16, 16}); }), error);
      }
      continue;
    }
    ++decoded;
    ASSERT_EQ(error, "");
    EXPECT_EQ(test::jpeg::CompareWithOracle(bitmap, test::jpeg::DjpegDecode(path)), "");
    EXPECT_EQ(StretchMismatch(bytes, picture), "");
  }
  EXPECT_GT(decoded, 80);
  EXPECT_GT(failed, 10);
}

// --- Both thumbnails against an independent check ---------------------------------------------

// What the smooth routine makes: ScaleImage over djpeg's decode, with the factor rounded as the
// routine rounds it. Empty pixels where a side rounds to 0.
Pixels SmoothFromOracle(const Pixels& decoded, int size) {
  TBitmap source;
  source.AllocateUninitialised(decoded.width, decoded.height, TPixelFormat::pf24bit);
  for (int y = 0; y < decoded.height; ++y) {
    auto row = source.MutableRow(y);
    for (int x = 0; x < decoded.width; ++x) decoded.Bgr(x, y, &row[static_cast<std::size_t>(x) * 3]);
  }
  const int longer = std::max(decoded.width, decoded.height);
  TBitmap thumb;
  ScaleImage(source, thumb, static_cast<double>(static_cast<long double>(size) / longer));
  Pixels out;
  if (!thumb.HasPixels()) return out;
  out.width = thumb.Width();
  out.height = thumb.Height();
  out.channels = 3;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t* p = &thumb.Row(y)[static_cast<std::size_t>(x) * 3];
      out.samples.insert(out.samples.end(), {p[2], p[1], p[0]});
    }
  }
  return out;
}

// What the stretched routine makes: the longer side is size, the shorter one cut down, and
// each pixel the decoded pixel in column x * W / TW and row y * H / TH, rounded down.
Pixels StretchFromOracle(const Pixels& decoded, int size) {
  const std::int64_t w = decoded.width, h = decoded.height;
  Pixels out;
  out.width = static_cast<int>(w < h ? size * w / h : size);
  out.height = static_cast<int>(w < h ? size : size * h / w);
  out.channels = 3;
  if (out.width == 0 || out.height == 0) return Pixels{};
  for (std::int64_t y = 0; y < out.height; ++y) {
    for (std::int64_t x = 0; x < out.width; ++x) {
      std::uint8_t bgr[3];
      decoded.Bgr(static_cast<int>(x * w / out.width), static_cast<int>(y * h / out.height), bgr);
      out.samples.insert(out.samples.end(), {bgr[2], bgr[1], bgr[0]});
    }
  }
  return out;
}

std::string ComparePixels(const Pixels& expected, const Pixels& actual) {
  if (expected.width != actual.width || expected.height != actual.height) {
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  for (std::size_t i = 0; i < expected.samples.size(); ++i) {
    if (expected.samples[i] != actual.samples[i]) {
      const std::size_t pixel = i / 3;
      return "pixel (" + std::to_string(pixel % expected.width) + ", " + std::to_string(pixel / expected.width) + ")";
    }
  }
  return {};
}

// Runs both routines on the file at path (named .jpg) and checks their files against djpeg.
void CheckThumbnails(const std::string& path) {
  const Pixels decoded = test::jpeg::DjpegDecode(path);
  ASSERT_GT(decoded.width, 0) << "djpeg could not decode " << path;
  const fs::path folder = fs::path(path).parent_path();
  const std::string stem = fs::path(path).stem().string();
  for (const int size : {50, 200}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const Pixels smooth = SmoothFromOracle(decoded, size);
    if (smooth.samples.empty()) {
      EXPECT_THROW(thumbnail::MakeThumbScaleImage(path, size), PictureError);
    } else {
      ASSERT_EQ(thumbnail::MakeThumbScaleImage(path, size), (folder / ("thumb_" + stem + ".png")).string());
      EXPECT_EQ(ComparePixels(smooth, test::jpeg::ReadPng((folder / ("thumb_" + stem + ".png")).string())), "");
    }
    const Pixels stretched = StretchFromOracle(decoded, size);
    if (stretched.samples.empty()) {
      EXPECT_THROW(thumbnail::MakeThumbStretchDraw(path, size), PictureError);
    } else {
      ASSERT_EQ(thumbnail::MakeThumbStretchDraw(path, size), (folder / ("thumb1_" + stem + ".png")).string());
      EXPECT_EQ(ComparePixels(stretched, test::jpeg::ReadPng((folder / ("thumb1_" + stem + ".png")).string())), "");
    }
  }
}

TEST(JpegThumbnails, CorpusPicturesMatchTheCheckOnDjpegsDecode) {
  test::TempDir dir;
  int checked = 0;
  for (const ListedFile& f : ReadListing()) {
    if (f.fails || fs::file_size(JpegCorpus() / f.path) == 0) continue;
    SCOPED_TRACE(f.path);
    // A copy in a folder of our own: the routines write beside their source.
    std::string name = f.path;
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string copy = dir.File(name);
    fs::copy_file(JpegCorpus() / f.path, copy);
    CheckThumbnails(copy);
    ++checked;
  }
  EXPECT_GT(checked, 80);
}

struct GeneratedCase {
  const char* name;
  test::jpeg::Recipe recipe;
};

void PrintTo(const GeneratedCase& c, std::ostream* os) { *os << c.name; }

std::vector<GeneratedCase> GeneratedKinds() {
  using test::jpeg::Space;
  auto make = [](int w, int h, Space space, int hs, int vs, bool progressive = false, int restartBlocks = 0) {
    test::jpeg::Recipe r;
    r.width = w;
    r.height = h;
    r.space = space;
    r.hSamp = hs;
    r.vSamp = vs;
    r.progressive = progressive;
    r.restartBlocks = restartBlocks;
    return r;
  };
  return {
      {"photo420", make(640, 427, Space::YCbCr, 2, 2)},
      {"portrait422", make(301, 640, Space::YCbCr, 2, 1)},
      {"square444", make(300, 300, Space::YCbCr, 1, 1)},
      {"grey", make(333, 1000, Space::Grey, 1, 1)},
      {"greyProgressive", make(1000, 333, Space::Grey, 1, 1, true)},
      {"progressive420", make(517, 389, Space::YCbCr, 2, 2, true)},
      {"restarts420", make(517, 389, Space::YCbCr, 2, 2, false, 7)},
      {"cmykAdobe", make(250, 170, Space::Cmyk, 1, 1)},
      {"ycck", make(170, 250, Space::Ycck, 2, 2)},
      {"small", make(40, 30, Space::YCbCr, 2, 2)},
      {"wide", make(1000, 4, Space::YCbCr, 2, 2)},
  };
}

class JpegThumbnailKinds : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(JpegThumbnailKinds, BothFilesMatchTheCheckOnDjpegsDecode) {
  test::TempDir dir;
  const std::string path = dir.File(std::string(GetParam().name) + ".jpg");
  test::WriteBytes(path, test::jpeg::EncodeJpeg(GetParam().recipe));
  CheckThumbnails(path);
}

INSTANTIATE_TEST_SUITE_P(Generated, JpegThumbnailKinds, ::testing::ValuesIn(GeneratedKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty .jpg loads as 0 x 0; each routine then fails at its division.
TEST(JpegThumbnails, AnEmptyFileFailsAtEachRoutinesDivision) {
  test::TempDir dir;
  const std::string path = dir.File("empty.jpg");
  test::WriteBytes(path, {});
  EXPECT_EQ(ErrorOf([&] { thumbnail::MakeThumbScaleImage(path, 200); }), msg::kFloatDivisionByZero);
  EXPECT_EQ(ErrorOf([&] { thumbnail::MakeThumbStretchDraw(path, 200); }), msg::kDivisionByZero);
  EXPECT_FALSE(fs::exists(dir.File("thumb_empty.png")));
  EXPECT_FALSE(fs::exists(dir.File("thumb1_empty.png")));
}

// The kind follows the name, not the content: PNG data named .jpg goes to the JPEG decoder.
TEST(JpegThumbnails, PngDataNamedJpgFailsWithTheJpegMessage) {
  test::TempDir dir;
  const std::string path = dir.File("photo.jpg");
  test::WriteBytes(path, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  const std::string expected = msg::Format(msg::kJpegError, JERR_NO_SOI);
  EXPECT_EQ(ErrorOf([&] { thumbnail::MakeThumbScaleImage(path, 200); }), expected);
  EXPECT_EQ(ErrorOf([&] { thumbnail::MakeThumbStretchDraw(path, 200); }), expected);
}

}  // namespace
}  // namespace velmora::graphics
