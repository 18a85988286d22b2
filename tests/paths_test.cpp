/*
 * Checks the path rules behind thumbnail naming through tables of literal paths, so no file is
 * opened or created. One row type serves two naming suites: the first passes the Windows rules
 * explicitly, the second leaves the argument out and gets the host's. Both take the extension from
 * the path, then compare the smooth and stretched thumbnail paths where the row expects them. The
 * remaining tests cover the lower-casing that the extension check relies on, and the choice of
 * picture kind from a path.
 */
#include <gtest/gtest.h>

#include "graphics/core/paths.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora::graphics {
namespace {

struct NamingCase {
  const char* source;
  const char* extension;  // as found, before lower-casing
  const char* smooth;     // "" when no thumbnail is made
  // Not compared in rows whose smooth path is empty.
  const char* stretched;
};

// The Windows rules, with the worked examples of the path operations.
class WindowsNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(WindowsNaming, ExtensionAndThumbnailPaths) {
  const NamingCase& c = GetParam();
  // The extension runs from the last dot of the file name, dot included and case kept:
  // "my.cat.Gif" gives ".Gif" and "photo." gives ".". A dot in a folder name does not count, so
  // "C:\\my.pics\\photo" has none.
  EXPECT_EQ(ExtractFileExt(c.source, kWindowsPaths), c.extension);
  const std::string lower = LowerCaseAscii(ExtractFileExt(c.source, kWindowsPaths));
  const bool accepted = lower == ".jpg" || lower == ".png" || lower == ".gif" || lower == ".bmp";
  if (accepted) {
    // The prefix goes after the last backslash or drive colon, and ".png" replaces the extension:
    // "C:photo.bmp" becomes "C:thumb_photo.png". An existing prefix is not recognised, so
    // "thumb_logo.png" gets a second one.
    EXPECT_EQ(ThumbnailPath(c.source, "thumb_", kWindowsPaths), c.smooth);
    EXPECT_EQ(ThumbnailPath(c.source, "thumb1_", kWindowsPaths), c.stretched);
  } else {
    // This checks the table, not the path code: a row with an extension outside the four must not
    // promise a thumbnail.
    EXPECT_STREQ(c.smooth, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WindowsNaming,
    ::testing::Values(NamingCase{"C:\\Pictures\\Holiday.JPG", ".JPG", "C:\\Pictures\\thumb_Holiday.png",
                                 "C:\\Pictures\\thumb1_Holiday.png"},
                      NamingCase{"D:\\scans.old\\my.cat.Gif", ".Gif", "D:\\scans.old\\thumb_my.cat.png",
                                 "D:\\scans.old\\thumb1_my.cat.png"},
                      NamingCase{"C:\\Pictures\\thumb_logo.png", ".png", "C:\\Pictures\\thumb_thumb_logo.png",
                                 "C:\\Pictures\\thumb1_thumb_logo.png"},
                      NamingCase{"C:photo.bmp", ".bmp", "C:thumb_photo.png", "C:thumb1_photo.png"},
                      NamingCase{"C:\\Pictures\\photo.jpeg", ".jpeg", "", ""},
                      NamingCase{"C:\\my.pics\\photo", "", "", ""},
                      NamingCase{"C:\\Pictures\\.png", ".png", "C:\\Pictures\\thumb_.png", "C:\\Pictures\\thumb1_.png"},
                      NamingCase{"C:\\Pictures\\photo.", ".", "", ""},
                      // The forward slash is an ordinary character of a Windows name.
                      NamingCase{"C:\\a/b.png", ".png", "C:\\thumb_a/b.png", "C:\\thumb1_a/b.png"}),
    [](const auto& info) { return test::CaseName(info.param.source); });

// This system's rules: only the slash ends a folder part.
class HostNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(HostNaming, ExtensionAndThumbnailPaths) {
  const NamingCase& c = GetParam();
  EXPECT_EQ(ExtractFileExt(c.source), c.extension);
  // Here the row itself decides whether paths are compared, so a new row with an empty smooth path
  // has only its extension checked.
  if (*c.smooth != '\0') {
    EXPECT_EQ(ThumbnailPath(c.source, "thumb_"), c.smooth);
    EXPECT_EQ(ThumbnailPath(c.source, "thumb1_"), c.stretched);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, HostNaming,
    ::testing::Values(NamingCase{"/home/ana/Pictures/Holiday.JPG", ".JPG", "/home/ana/Pictures/thumb_Holiday.png",
                                 "/home/ana/Pictures/thumb1_Holiday.png"},
                      NamingCase{"/srv/scans.old/my.cat.Gif", ".Gif", "/srv/scans.old/thumb_my.cat.png",
                                 "/srv/scans.old/thumb1_my.cat.png"},
                      NamingCase{"/srv/my.pics/photo", "", "", ""},
                      NamingCase{"relative.bmp", ".bmp", "thumb_relative.png", "thumb1_relative.png"},
                      // Backslash and colon are ordinary characters here.
                      NamingCase{"/tmp/C:\\x.png", ".png", "/tmp/thumb_C:\\x.png", "/tmp/thumb1_C:\\x.png"},
                      NamingCase{"/tmp/a.b\\c", ".b\\c", "", ""}),
    [](const auto& info) { return test::CaseName(info.param.source); });

TEST(LowerCaseAscii, OnlyLettersAToZChange) {
  EXPECT_EQ(LowerCaseAscii(".JPG"), ".jpg");
  // The last four characters are the ASCII neighbours of the two letter ranges, just before A and
  // a and just after Z and z, so a range that is off by one at either end fails here.
  EXPECT_EQ(LowerCaseAscii("AZaz@[`{"), "azaz@[`{");
  // Letters outside A to Z stay as they are (here the UTF-8 bytes of "É").
  EXPECT_EQ(LowerCaseAscii("\xC3\x89.PNG"), "\xC3\x89.png");
}

struct KindCase {
  const char* path;
  PictureKind kind;
};
class Kinds : public ::testing::TestWithParam<KindCase> {};
TEST_P(Kinds, ChosenByLowerCasedExtension) {
  EXPECT_EQ(thumbnail::ChoosePictureKind(GetParam().path), GetParam().kind);
}
// The match is on the whole extension: ".jpg" is a JPEG, but ".jpeg" and ".jpe" give None.
// "/p.png/a" gives None because its dot belongs to the folder, and an empty path is accepted as
// input.
INSTANTIATE_TEST_SUITE_P(
    Extensions, Kinds,
    ::testing::Values(KindCase{"/p/a.jpg", PictureKind::Jpeg}, KindCase{"/p/a.JPG", PictureKind::Jpeg},
                      KindCase{"/p/a.png", PictureKind::Png}, KindCase{"/p/a.Gif", PictureKind::Gif},
                      KindCase{"/p/a.BMP", PictureKind::Bitmap}, KindCase{"/p/a.jpeg", PictureKind::None},
                      KindCase{"/p/a.jpe", PictureKind::None}, KindCase{"/p/a.tif", PictureKind::None},
                      KindCase{"/p/a.ico", PictureKind::None}, KindCase{"/p/a.tiff", PictureKind::None},
                      KindCase{"/p/a.emf", PictureKind::None}, KindCase{"/p/a.wmf", PictureKind::None},
                      KindCase{"/p/a.JPEG", PictureKind::None}, KindCase{"/p/a.", PictureKind::None},
                      KindCase{"/p/a", PictureKind::None}, KindCase{"/p.png/a", PictureKind::None},
                      KindCase{"", PictureKind::None}),
    [](const auto& info) { return test::CaseName(info.param.path); });

}  // namespace
}  // namespace velmora::graphics
