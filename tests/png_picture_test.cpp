// A picture view loading PNG files: the extension picks the class, a failed load keeps the
// view's picture.
#include <gtest/gtest.h>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/picture.h"
#include "graphics/png/png_image.h"
#include "support/png_builder.h"
#include "support/test_support.h"

namespace velmora::graphics {
namespace {

std::string LoadFailure(TPicture& picture, const std::string& path) {
  try {
    picture.LoadFromFile(path);
  } catch (const PictureError& e) {
    return e.what();
  }
  return {};
}

TEST(PictureView, ReadsAPngByItsExtensionInAnyCase) {
  test::TempDir dir;
  for (const char* name : {"a.png", "b.PNG", "c.pNg", "thumb_.png"}) {
    test::WriteBytes(dir.File(name), test::MakePng(test::PatternPixels(7, 5, 6, 8, 2)));
    TPicture picture;
    picture.LoadFromFile(dir.File(name));
    EXPECT_NE(dynamic_cast<const TPngImage*>(picture.Graphic()), nullptr) << name;
    EXPECT_EQ(picture.Width(), 7);
    EXPECT_EQ(picture.Height(), 5);
  }
}

struct ViewFailureCase {
  const char* name;
  const char* file;  // created as a valid PNG when not empty
  std::string path;  // relative to the folder; "" stays empty
  std::string message;
};

class PictureViewFailure : public ::testing::TestWithParam<ViewFailureCase> {};

TEST_P(PictureViewFailure, KeepsThePictureItShowed) {
  const ViewFailureCase& c = GetParam();
  test::TempDir dir;
  test::WriteBytes(dir.File("shown.png"), test::MakePng(test::PatternPixels(3, 2, 0, 8, 1)));
  if (*c.file) test::WriteBytes(dir.File(c.file), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  TPicture picture;
  picture.LoadFromFile(dir.File("shown.png"));
  const TGraphic* shown = picture.Graphic();
  const std::string path = c.path.empty() ? "" : dir.File(c.path);
  const std::string expected =
      c.message.find("%s") != std::string::npos ? msg::Format(c.message.c_str(), path.c_str(), "") : c.message;
  EXPECT_EQ(LoadFailure(picture, path).substr(0, expected.size()), expected);
  EXPECT_EQ(picture.Graphic(), shown);
  EXPECT_EQ(picture.Width(), 3);
  EXPECT_EQ(picture.Height(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, PictureViewFailure,
    ::testing::Values(
        // An empty path: what the view gets when a thumbnail routine returned none.
        ViewFailureCase{"EmptyPath", "", "", "Unknown picture file extension (.)"},
        ViewFailureCase{"NoExtension", "", "thumb", "Unknown picture file extension (.)"},
        ViewFailureCase{"DotInFolderOnly", "", "x.png/thumb", "Unknown picture file extension (.)"},
        ViewFailureCase{"OtherExtension", "", "thumb.txt", "Unknown picture file extension (.txt)"},
        // A PNG file that ends after its signature.
        ViewFailureCase{"DamagedPng", "cut.png", "cut.png", msg::kPngUnexpectedEnd},
        ViewFailureCase{"MissingFile", "", "gone.png", "Cannot open file \"%s\". "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::graphics
