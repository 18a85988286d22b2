// The GIF test suite in the shared corpora: every test decodes to the frames its listing
// expects; where it expects none, the file is refused with one of the GIF texts, or read
// to the same indices as giflib, which serves as the oracle.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/gif/gif_image.h"
#include "graphics/gif/gif_reader.h"
#include "support/test_support.h"

namespace velmora::graphics {
namespace {

using Bytes = std::vector<std::uint8_t>;
Bytes Indices(const GifFrame& frame) { return Bytes(frame.indices.begin(), frame.indices.end()); }

std::filesystem::path SuiteDir() { return test::CorporaDir() / "gif-test-suite"; }

std::vector<std::string> SuiteTests() {
  std::vector<std::string> names;
  std::ifstream in(SuiteDir() / "TESTS");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

// "section.key" -> value from the suite's INI listing.
std::map<std::string, std::string> ReadListing(const std::string& name) {
  std::map<std::string, std::string> values;
  std::ifstream in(SuiteDir() / (name + ".conf"));
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const auto eq = line.find(" = ");
    if (eq == std::string::npos) {
      if (line.size() > 2 && line.compare(line.size() - 2, 2, " =") == 0)
        values[section + "." + line.substr(0, line.size() - 2)] = "";
      continue;
    }
    values[section + "." + line.substr(0, eq)] = line.substr(eq + 3);
  }
  return values;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// The listing writes a comment as a quoted text with \xNN escapes.
std::string Unquote(const std::string& text) {
  std::string inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : text;
  std::string out;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 3 < inner.size() + 0 && inner[i + 1] == 'x') {
      out.push_back(static_cast<char>(std::stoi(inner.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(inner[i]);
    }
  }
  return out;
}

// The frames a viewer shows: images are put on an RGBA screen that starts transparent,
// transparent and uncovered pixels leave it alone, disposal applies after each image, and
// an image without a delay joins the next one unless the listing forces animation.
std::vector<Bytes> ShownFrames(const GifContents& gif, bool forceAnimation) {
  const std::size_t w = static_cast<std::size_t>(gif.width), h = static_cast<std::size_t>(gif.height);
  Bytes canvas(w * h * 4, 0);
  std::vector<Bytes> shown;
  for (std::size_t i = 0; i < gif.frames.size(); ++i) {
    const GifFrame& frame = gif.frames[i];
    const Bytes saved = canvas;
    const auto& table = gif.ColorTable(frame);
    const int x1 = std::min(frame.left + frame.width, gif.width), y1 = std::min(frame.top + frame.height, gif.height);
    for (int y = frame.top; y < y1; ++y) {
      for (int x = frame.left; x < x1 && x - frame.left < frame.CoveredWidth(y - frame.top); ++x) {
        const std::uint8_t index = frame.Row(y - frame.top)[static_cast<std::size_t>(x - frame.left)];
        if (frame.transparentIndex == index) continue;
        std::uint8_t* p = &canvas[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4];
        p[0] = table[index].r;
        p[1] = table[index].g;
        p[2] = table[index].b;
        p[3] = 255;
      }
    }
    if (forceAnimation || frame.delayCs > 0 || i + 1 == gif.frames.size()) shown.push_back(canvas);
    if (frame.disposal == 2) {
      for (int y = frame.top; y < y1; ++y) {
        for (int x = frame.left; x < x1; ++x) {
          std::memset(&canvas[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4], 0, 4);
        }
      }
    } else if (frame.disposal == 3) {
      canvas = saved;
    }
  }
  if (shown.empty()) shown.push_back(canvas);  // a screen without images shows as it is
  return shown;
}

struct GiflibFrame {
  int left, top, width, height;
  Bytes indices;
};

// giflib's reading of the file, or nothing where giflib refuses it.
std::optional<std::vector<GiflibFrame>> ReadWithGiflib(const Bytes& bytes) {
  struct Source {
    const Bytes* bytes;
    std::size_t pos;
  } source{&bytes, 0};
  auto read = [](GifFileType* file, GifByteType* out, int n) -> int {
    auto* s = static_cast<Source*>(file->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(n), s->bytes->size() - s->pos);
    std::memcpy(out, s->bytes->data() + s->pos, count);
    s->pos += count;
    return static_cast<int>(count);
  };
  int error = 0;
  GifFileType* file = DGifOpen(&source, read, &error);
  if (file == nullptr) return std::nullopt;
  std::optional<std::vector<GiflibFrame>> frames;
  if (DGifSlurp(file) == GIF_OK) {
    frames.emplace();
    for (int i = 0; i < file->ImageCount; ++i) {
      const SavedImage& image = file->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      if (d.Width <= 0 || d.Height <= 0) continue;
      frames->push_back(
          GiflibFrame{d.Left, d.Top, d.Width, d.Height,
                      Bytes(image.RasterBits, image.RasterBits + std::size_t(d.Width) * std::size_t(d.Height))});
    }
  }
  DGifCloseFile(file, &error);
  return frames;
}

bool IsGifMessage(const std::string& text) {
  for (const char* m : {msg::kGifPrematureEnd, msg::kGifBadSignature, msg::kGifInvalidData, msg::kGifCircularEntry,
                        msg::kGifBadIntroducer, msg::kGifUnknownExtension, msg::kGifBadAppBlockSize}) {
    if (text == m) return true;
  }
  return false;
}

class GifSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(GifSuite, DecodesAsListed) {
  const std::string name = GetParam();
  auto listing = ReadListing(name);
  const Bytes bytes = test::ReadBytes((SuiteDir() / listing["config.input"]).string());
  const auto expectedFrames = Split(listing["config.frames"]);

  std::optional<GifContents> gif;
  std::string refusal;
  try {
    gif = ReadGif(bytes);
  } catch (const PictureError& e) {
    refusal = e.what();
  }

  if (expectedFrames.empty()) {
    // Nothing to show: refused with one of the GIF texts, read without a frame, or read
    // as giflib reads it.
    if (!gif) {
      EXPECT_TRUE(IsGifMessage(refusal)) << refusal;
      return;
    }
    if (gif->frames.empty()) return;
    const auto oracle = ReadWithGiflib(bytes);
    ASSERT_TRUE(oracle) << "giflib refuses what we read";
    ASSERT_EQ(gif->frames.size(), oracle->size());
    for (std::size_t i = 0; i < oracle->size(); ++i) EXPECT_EQ(Indices(gif->frames[i]), (*oracle)[i].indices) << i;
    return;
  }

  ASSERT_TRUE(gif) << refusal;
  EXPECT_EQ(gif->width, std::stoi(listing["config.width"]));
  EXPECT_EQ(gif->height, std::stoi(listing["config.height"]));
  const std::string loop = listing["config.loop-count"];
  // A forced animation is listed as looping whether or not the file says so.
  if (listing["config.force-animation"] != "yes")
    EXPECT_EQ(gif->loopCount, loop == "infinite" ? std::optional<int>(0)
                              : loop == "0"      ? std::nullopt
                                                 : std::optional<int>(std::stoi(loop)));
  if (listing.count("config.comment")) EXPECT_EQ(gif->comment, Unquote(listing["config.comment"]));

  const auto shown = ShownFrames(*gif, listing["config.force-animation"] == "yes");
  ASSERT_EQ(shown.size(), expectedFrames.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::string pixels = listing[expectedFrames[i] + ".pixels"];
    ASSERT_FALSE(pixels.empty()) << expectedFrames[i];
    EXPECT_TRUE(shown[i] == test::ReadBytes((SuiteDir() / pixels).string()))
        << "frame " << i << " differs from " << pixels;
  }
}

// Where giflib reads a file too, both read the same indices.
TEST_P(GifSuite, SameIndicesAsGiflib) {
  const std::string name = GetParam();
  const Bytes bytes = test::ReadBytes((SuiteDir() / (name + ".gif")).string());
  const auto oracle = ReadWithGiflib(bytes);
  std::optional<GifContents> gif;
  try {
    gif = ReadGif(bytes);
  } catch (const PictureError&) {
  }
  if (!oracle || !gif) GTEST_SKIP() << (oracle ? "we refuse it" : "giflib refuses it");
  ASSERT_EQ(gif->frames.size(), oracle->size());
  for (std::size_t i = 0; i < oracle->size(); ++i) {
    const GifFrame& ours = gif->frames[i];
    const GiflibFrame& theirs = (*oracle)[i];
    EXPECT_EQ((std::vector<int>{ours.left, ours.top, ours.width, ours.height}),
              (std::vector<int>{theirs.left, theirs.top, theirs.width, theirs.height}));
    if (ours.Complete()) EXPECT_EQ(Indices(ours), theirs.indices) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GifSuite, ::testing::ValuesIn(SuiteTests()), [](const auto& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

}  // namespace
}  // namespace velmora::graphics
