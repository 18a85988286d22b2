// The one way the window, the tool and the report page say each method and the factor of a
// thumbnail: the table they all read, and the factor's rounding.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "compare/enlargement.h"
#include "compare/method_facts.h"

namespace velmora::compare {
namespace {

// width and height are the picture's, size is the longer side of its thumbnail, and text is the
// expected factor with two decimals.
struct FactorCase {
  const char* name;
  int width, height, size;
  const char* text;
};

class Factor : public ::testing::TestWithParam<FactorCase> {};

// The factor is size divided by the longer side: 30 x 40 at 150 gives 150 / 40 = 3.75, and 300 x
// 202 at 200 gives 0.666..., shown as 0.67. A picture without pixels has no side to divide by and
// must read 0.00.
TEST_P(Factor, IsRoundedHalfUpFromTheWholeNumbers) {
  const FactorCase& c = GetParam();
  EXPECT_EQ(ScaleText(c.width, c.height, c.size), c.text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Factor,
                         ::testing::Values(
                             // 3.125 exactly: printf's "%.2f" gives 3.12 (the half to even), Qt's 3.13.
                             FactorCase{"ExactHalfGoesUp", 64, 40, 200, "3.13"},
                             // 1.005 is just under it as a double; the whole numbers keep it a half.
                             FactorCase{"HalfTheDoubleMisses", 200, 100, 201, "1.01"},
                             FactorCase{"TallPictureUsesItsHeight", 30, 40, 150, "3.75"},
                             FactorCase{"Kept", 200, 150, 200, "1.00"}, FactorCase{"Reduction", 300, 202, 200, "0.67"},
                             FactorCase{"LargeReduction", 6000, 4000, 50, "0.01"},
                             FactorCase{"OnePixel", 1, 1, 220, "220.00"},
                             FactorCase{"EmptyPicture", 0, 0, 200, "0.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins the order of the table as well as its texts, since the entries are checked by index.
TEST(MethodFacts, ListStretchDrawThenScaleImageWithTheirFilesAndColours) {
  // Stops the test on a wrong count, because the lines below index entries 0 and 1.
  ASSERT_EQ(kMethods.size(), 2u);
  EXPECT_STREQ(kMethods[0].name, "StretchDraw");
  EXPECT_STREQ(kMethods[0].filePrefix, "thumb1_");
  EXPECT_STREQ(kMethods[0].key, "stretched");
  EXPECT_STREQ(kMethods[1].name, "ScaleImage");
  EXPECT_STREQ(kMethods[1].filePrefix, "thumb_");
  EXPECT_STREQ(kMethods[1].key, "smooth");
  // Compares addresses: FactsOf must hand out the table's own entry, not a copy with equal texts.
  EXPECT_EQ(&FactsOf(Method::StretchDraw), &kMethods[0]);
  EXPECT_EQ(&FactsOf(Method::ScaleImage), &kMethods[1]);
  EXPECT_EQ(MethodSubtitle(Method::StretchDraw), "picks pixels \u00b7 thumb1_");
  EXPECT_EQ(MethodSubtitle(Method::ScaleImage), "averages blocks \u00b7 thumb_");
  EXPECT_EQ(NameWithFilePrefix(Method::StretchDraw), "StretchDraw (thumb1_)");
  EXPECT_EQ(NameWithFilePrefix(Method::ScaleImage), "ScaleImage (thumb_)");

  // Accepts # followed by six lower-case hex digits. The length is checked first, so the loop
  // stays inside the string. Refusing capitals gives each colour one spelling, which lets the text
  // comparisons below tell colours apart.
  const auto isColour = [](const char* c) {
    if (std::strlen(c) != 7 || c[0] != '#') return false;
    for (int i = 1; i < 7; ++i) {
      // The casts matter: the cctype functions are undefined for negative values, which a plain
      // char can hold.
      if (!std::isxdigit(static_cast<unsigned char>(c[i])) || std::isupper(static_cast<unsigned char>(c[i]))) {
        return false;
      }
    }
    return true;
  };
  for (const MethodFacts& m : kMethods) {
    EXPECT_TRUE(isColour(m.colourOnLight)) << m.name;
    EXPECT_TRUE(isColour(m.colourOnDark)) << m.name;
    EXPECT_STRNE(m.colourOnLight, m.colourOnDark) << m.name;
  }
  // On the same background the two methods must not share a colour.
  EXPECT_STRNE(kMethods[0].colourOnLight, kMethods[1].colourOnLight);
  EXPECT_STRNE(kMethods[0].colourOnDark, kMethods[1].colourOnDark);
}

}  // namespace
}  // namespace velmora::compare
