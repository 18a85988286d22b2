// The collection report (--report): the verdict's statistics, the links from the page to
// the thumbnails, the page's data block, and the tool writing the page with --sizes and
// --embed. What the page does in a browser is tested in tests/browser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "cli/base64.h"
#include "cli/collection_verdict.h"
#include "cli/html_report.h"
#include "cli/page_link.h"
#include "cli_fixtures.h"
#include "compare/heat_color.h"
#include "compare/method_facts.h"
#include "compare/picture_verdict.h"
#include "compare/rgb_image.h"
#include "graphics/core/messages.h"
#include "support/gif_builder.h"
#include "support/png_builder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using cli::GroupVerdict;
using cli::PictureFigures;
using test::RunThumbsTool;
using test::ToolRun;
using test::cli::BusyBmp;
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- Quartiles ---------------------------------------------------------------------------

struct QuantileCase {
  const char* name;
  std::vector<double> sorted;
  double p;
  double expected;
};
class Quartiles : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(Quartiles, InterpolateBetweenTheNearestRanks) {
  const QuantileCase& c = GetParam();
  EXPECT_EQ(cli::Quantile(c.sorted, c.p), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, Quartiles,
                         ::testing::Values(QuantileCase{"OneValue", {0.5}, 0.25, 0.5},
                                           QuantileCase{"OddMedian", {1, 2, 9}, 0.5, 2},
                                           QuantileCase{"EvenMedian", {1, 2, 4, 9}, 0.5, 3},
                                           QuantileCase{"FirstQuartileOfFour", {1, 2, 4, 9}, 0.25, 1.75},
                                           QuantileCase{"ThirdQuartileOfFour", {1, 2, 4, 9}, 0.75, 5.25},
                                           QuantileCase{"LastRank", {1, 2}, 1.0, 2},
                                           QuantileCase{"TowardsInfinity", {30, kInf}, 0.5, kInf},
                                           QuantileCase{"BetweenTwoInfinities", {30, kInf, kInf}, 0.75, kInf},
                                           QuantileCase{"BelowTheInfinities", {30, 40, kInf}, 0.25, 35}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Groups ------------------------------------------------------------------------------

PictureFigures Picture(graphics::PictureKind kind, int longerSide, bool transparent, double smoothSsim,
                       double stretchedSsim) {
  PictureFigures p;
  p.kind = kind;
  p.longerSide = longerSide;
  p.transparent = transparent;
  p.smoothSsim = smoothSsim;
  p.stretchedSsim = stretchedSsim;
  p.smoothPsnr = 30 + smoothSsim;
  p.stretchedPsnr = 30 + stretchedSsim;
  // Robust where the gap is wide.
  const compare::SsimPair judged[] = {{smoothSsim, stretchedSsim}, {smoothSsim, stretchedSsim - 0.06}};
  p.verdict = compare::JudgePicture(judged, compare::kDefaultMargin);
  return p;
}

TEST(CollectionVerdict, GroupsByScalingKindAndTransparencyAndCountsTheCloserMethod) {
  using graphics::PictureKind;
  const std::vector<PictureFigures> pictures = {
      Picture(PictureKind::Jpeg, 1200, false, 0.98, 0.90),    // reduced, ScaleImage closer
      Picture(PictureKind::Jpeg, 800, false, 0.96, 0.91),     // reduced, ScaleImage closer
      Picture(PictureKind::Png, 32, true, 0.70, 0.80),        // enlarged, StretchDraw closer
      Picture(PictureKind::Gif, 200, true, 0.90, 0.90),       // kept, equal
      Picture(PictureKind::Bitmap, 300, false, 0.903, 0.90),  // reduced, equal within the margin
  };
  const std::vector<GroupVerdict> verdict = cli::JudgeCollection(pictures, 200);
  std::vector<std::string> keys;
  for (const GroupVerdict& g : verdict) keys.push_back(g.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"all", "reduced", "enlarged", "kept", "jpeg", "png", "gif", "bmp",
                                            "transparent", "opaque"}));
  const GroupVerdict& all = verdict[0];
  EXPECT_EQ(all.count, 5);
  EXPECT_EQ(all.smooth.closer, 2);
  EXPECT_EQ(all.smooth.robust, 2);
  EXPECT_EQ(all.stretched.closer, 1);
  EXPECT_EQ(all.stretched.robust, 1);
  EXPECT_EQ(all.equal, 2);
  EXPECT_DOUBLE_EQ(all.smooth.ssim.median, 0.903);  // of 0.70, 0.90, 0.903, 0.96, 0.98
  EXPECT_DOUBLE_EQ(all.stretched.ssim.q1, 0.90);    // of 0.80, 0.90, 0.90, 0.90, 0.91
  const GroupVerdict& enlarged = verdict[2];
  EXPECT_EQ(enlarged.count, 1);
  EXPECT_EQ(enlarged.stretched.closer, 1);
  EXPECT_DOUBLE_EQ(enlarged.smooth.psnr.median, 30.70);
  EXPECT_EQ(verdict[8].count, 2);  // transparent
  EXPECT_EQ(cli::HeadlineAt(pictures, 200, compare::kDefaultMargin),
            "Reductions (3 pictures): ScaleImage is closer on 2 (2 robust), by a median 0.0500 SSIM, 1 equal; "
            "kept at its size: ScaleImage and StretchDraw are equal, within 0.0050 SSIM, though not under every "
            "reference; enlargement: StretchDraw is closer, by 0.1000 SSIM, under every reference.");
}

TEST(CollectionVerdict, NoPicturesGiveNoGroups) { EXPECT_TRUE(cli::JudgeCollection({}, 200).empty()); }

// --- Links from the page ------------------------------------------------------------------

struct LinkCase {
  const char* name;
  const char* page;
  const char* path;
  const char* link;
};
class PageLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(PageLinks, AreRelativeAndPercentEncoded) {
  const LinkCase& c = GetParam();
  EXPECT_EQ(cli::LinkFromPage(c.page, c.path), c.link);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PageLinks,
    ::testing::Values(LinkCase{"SameFolder", "/p/report.html", "/p/thumb_a.png", "thumb_a.png"},
                      LinkCase{"SubFolder", "/p/report.html", "/p/pics/thumb_a.png", "pics/thumb_a.png"},
                      LinkCase{"SiblingFolder", "/p/out/report.html", "/p/pics/thumb_a.png", "../pics/thumb_a.png"},
                      LinkCase{"DotsResolved", "/p/./out/../report.html", "/p/pics/../thumb_a.png", "thumb_a.png"},
                      LinkCase{"SpaceHashQuestion", "/p/r.html", "/p/a b#1?.png", "a%20b%231%3F.png"},
                      LinkCase{"ColonIsNoScheme", "/p/r.html", "/p/c:d.png", "c%3Ad.png"},
                      LinkCase{"PercentItself", "/p/r.html", "/p/100%.png", "100%25.png"},
                      LinkCase{"NotUtf8", "/p/r.html", "/p/\xff\xfe.png", "%FF%FE.png"},
                      LinkCase{"Utf8Bytes", "/p/r.html", "/p/\xc3\xa9.png", "%C3%A9.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The page ------------------------------------------------------------------------------

// The text of the page's data block.
std::string DataBlock(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"report-data\">";
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return {};
  const std::size_t end = page.find("</script>", start);
  return page.substr(start + open.size(), end - start - open.size());
}

TEST(ReportPage, NoNameEndsTheDataBlockOrIsTakenForAPartOfThePage) {
  const nlohmann::json data = {{"name", "</script><script>alert(1)</script><!-- /*@SCRIPT@*/ @DATA@"}};
  const std::string page = cli::FillReportPage("a <b> & \"c\"", data.dump());
  EXPECT_EQ(nlohmann::json::parse(DataBlock(page)), data);
  EXPECT_NE(page.find("<title>a &lt;b&gt; &amp; &quot;c&quot;</title>"), std::string::npos);
  // The script stands once, after the data; the markers are all gone.
  EXPECT_EQ(page.find("/*@"), page.find("/*@SCRIPT@*/ @DATA@")) << "only the name's own text is left";
  EXPECT_EQ(page.find("@TITLE@"), std::string::npos);
  EXPECT_NE(page.find("'use strict';"), std::string::npos);
  EXPECT_GT(page.find("'use strict';"), page.find("id=\"report-data\""));
}

TEST(ReportPage, NeedsNothingBeyondItself) {
  std::string page = cli::FillReportPage("t", "{}");
  // No address of any server, and a policy that forbids reaching one. SVG's namespace is a
  // name, never fetched.
  const std::string svgNamespace = "'http://www.w3.org/2000/svg'";
  ASSERT_NE(page.find(svgNamespace), std::string::npos);
  page.erase(page.find(svgNamespace), svgNamespace.size());
  // A reference to a part of the page itself ("url(#filter)") reaches nothing beyond it.
  for (std::size_t at; (at = page.find("url(#")) != std::string::npos;) page.erase(at, 5);
  for (const char* outside : {"http:", "https:", "//cdn", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
}

// The methods' colours are those of the window's chart, from the one table, before the page's
// own style so that it can use them.
TEST(ReportPage, ColoursEachMethodAsTheWindowDoes) {
  const std::string page = cli::FillReportPage("t", "{}");
  const std::size_t style = page.find("<style>");
  ASSERT_NE(style, std::string::npos);
  const std::size_t dark = page.find("prefers-color-scheme: dark", style);
  for (const compare::MethodFacts& m : compare::kMethods) {
    const std::size_t light = page.find(std::string("--") + m.key + ": " + m.colourOnLight + ";", style);
    EXPECT_LT(light, dark) << m.name;
    EXPECT_NE(page.find(std::string("--") + m.key + ": " + m.colourOnDark + ";", dark), std::string::npos) << m.name;
  }
  EXPECT_LT(page.find("--stretched:"), page.find("--bg:")) << "the colours stand before the style that uses them";
}

// --- The references the page carries -------------------------------------------------------

// A measured file whose thumbnails' SSIMs differ by gap; its reference is a w x h picture of
// one grey, its stretched reference another grey when flattenedApart.
cli::FileResult MeasuredFile(const std::string& name, double gap, int w, int h, bool flattenedApart = false) {
  cli::FileResult r;
  r.source = "pics/" + name;
  r.kind = graphics::PictureKind::Bitmap;
  r.width = w * 2;
  r.height = h * 2;
  r.size = std::max(w, h);
  for (const auto& [t, ssim, grey] :
       {std::tuple{&r.smooth, 0.5 + gap, std::uint8_t{90}}, std::tuple{&r.stretched, 0.5, std::uint8_t{180}}}) {
    *t = cli::ThumbnailOutcome{};
    (*t)->path = "pics/thumb_" + name;
    (*t)->width = w;
    (*t)->height = h;
    (*t)->psnr = 30;
    (*t)->ssim = ssim;
    compare::RgbImage reference = compare::MakeRgbImage(w, h);
    std::fill(reference.rgb.begin(), reference.rgb.end(), flattenedApart ? grey : std::uint8_t{90});
    (*t)->reference = std::move(reference);
  }
  return r;
}

// Without --embed the page carries the references of the pictures the gallery shows first
// (the larger gap first), as many as the budget holds, and says whether it carries all; a
// picture's come in only when every picture before it has its own.
TEST(ReportReferences, ThoseOfTheLargestGapsUpToTheBudget) {
  cli::HtmlReportSettings settings;
  settings.path = "report.html";
  settings.sizes = {200};
  // Each file's reference is one PNG of about the same size; the budget holds two of them.
  cli::HtmlReport probe(settings);
  probe.Add(MeasuredFile("probe.bmp", 0.1, 120, 80));
  const std::size_t one = nlohmann::json::parse(probe.Data())["pictures"][0]["reference"].get<std::string>().size();
  settings.referenceBudget = 2 * one + one / 2;
  cli::HtmlReport report(settings);
  // In the order of the run; the gallery's order is c (0.3), a (0.2), e (0.2, later), b, d.
  const std::pair<const char*, double> files[] = {
      {"a.bmp", 0.2}, {"b.bmp", 0.05}, {"c.bmp", -0.3}, {"d.bmp", 0.01}, {"e.bmp", 0.2}};
  for (const auto& [name, gap] : files) report.Add(MeasuredFile(name, gap, 120, 80));
  const nlohmann::json data = nlohmann::json::parse(report.Data());
  std::vector<std::string> carried;
  for (const nlohmann::json& p : data["pictures"]) {
    if (!p["reference"].is_null()) carried.push_back(p["name"]);
    EXPECT_FALSE(p.contains("stretchedReference")) << "one reference for both methods of an opaque picture";
  }
  EXPECT_EQ(carried, std::vector<std::string>({"a.bmp", "c.bmp"}));
  EXPECT_EQ(data["references"]["carried"], 2);
  EXPECT_EQ(data["references"]["all"], false);

  // With --embed every one, and a transparent picture's two references each as its method's.
  settings.embed = true;
  cli::HtmlReport embedded(settings);
  for (const auto& [name, gap] : files) embedded.Add(MeasuredFile(name, gap, 120, 80));
  embedded.Add(MeasuredFile("t.bmp", 0.1, 60, 40, true));
  const nlohmann::json all = nlohmann::json::parse(embedded.Data());
  EXPECT_EQ(all["references"]["all"], true);
  for (const nlohmann::json& p : all["pictures"]) EXPECT_TRUE(p["reference"].is_string()) << p["name"];
  const nlohmann::json& transparent = all["pictures"].back();
  ASSERT_TRUE(transparent.contains("stretchedReference"));
  const std::string uri = transparent["stretchedReference"];
  EXPECT_EQ(uri.rfind("data:image/png;base64,", 0), 0u);
  EXPECT_NE(transparent["reference"], transparent["stretchedReference"]);
}

// The difference view's colours are the window's, one for each difference.
TEST(ReportReferences, TheDifferenceColoursAreTheWindowsScale) {
  cli::HtmlReportSettings settings;
  settings.path = "r.html";
  settings.sizes = {200};
  cli::HtmlReport report(settings);
  const nlohmann::json colors = nlohmann::json::parse(report.Data())["heatColors"];
  ASSERT_EQ(colors.size(), 256u);
  for (int d : {0, 1, 64, 200, 255}) {
    const auto c = compare::HeatColor(static_cast<std::uint8_t>(d));
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
    EXPECT_EQ(colors[static_cast<std::size_t>(d)], text) << d;
  }
}

// --- The tool --------------------------------------------------------------------------------

nlohmann::json PageData(const std::string& pagePath) {
  const std::vector<std::uint8_t> bytes = test::ReadBytes(pagePath);
  return nlohmann::json::parse(DataBlock(std::string(bytes.begin(), bytes.end())));
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
  }
  return lines;
}

TEST(ReportTool, WritesThePageAndPrintsWhatItWouldWithoutIt) {
  test::TempDir dir;
  fs::create_directories(dir.Path() / "pics");
  fs::create_directories(dir.Path() / "out");
  test::WriteBytes(dir.File("pics/a b.bmp"), BusyBmp(300, 200, 1));
  test::WriteBytes(dir.File("pics/small.bmp"), BusyBmp(40, 30, 2));
  test::WriteBytes(dir.File("pics/bad.bmp"), {'B', 'M', 0});
  test::WriteBytes(dir.File("pics/c.jpeg"), {0xFF, 0xD8});  // a kind no routine reads
  const std::string pagePath = dir.File("out/report.html");
  const ToolRun run = RunThumbsTool({"--report", pagePath, dir.File("pics")});
  EXPECT_EQ(run.status, 1);  // bad.bmp
  const ToolRun plain = RunThumbsTool({dir.File("pics")});
  EXPECT_EQ(run.out, plain.out) << "figures reach standard output only with --metrics";

  const nlohmann::json data = PageData(pagePath);
  EXPECT_EQ(data["size"], 200);
  EXPECT_EQ(data["counts"]["measured"], 2);
  EXPECT_EQ(data["counts"]["failed"], 1);
  EXPECT_EQ(data["failures"][0]["source"], dir.File("pics/bad.bmp"));
  ASSERT_EQ(data["pictures"].size(), 2u);
  const nlohmann::json& a = data["pictures"][0];
  EXPECT_EQ(a["name"], "a b.bmp");
  EXPECT_EQ(a["scaling"], "reduced");
  EXPECT_EQ(data["pictures"][1]["scaling"], "enlarged");
  EXPECT_EQ(data["pictures"][1]["factor"], 5.0);
  EXPECT_EQ(a["factor"], 0.67);  // 200 over 300, to the hundredth as the window and --metrics write it
  // The methods in the window's order, named as the window and the tool name them.
  ASSERT_EQ(data["methods"].size(), compare::kMethods.size());
  for (std::size_t i = 0; i < compare::kMethods.size(); ++i) {
    EXPECT_EQ(data["methods"][i]["key"], compare::kMethods[i].key);
    EXPECT_EQ(data["methods"][i]["name"], compare::kMethods[i].name);
    EXPECT_EQ(data["methods"][i]["filePrefix"], compare::kMethods[i].filePrefix);
  }
  for (const char* method : {"smooth", "stretched"}) {
    const std::string src = a[method]["src"];
    EXPECT_EQ(src, std::string("../pics/") + (std::string(method) == "smooth" ? "thumb_" : "thumb1_") + "a%20b.png");
    EXPECT_TRUE(a[method]["ssim"].is_number());
  }
  EXPECT_EQ(data["verdicts"].size(), 1u);
  EXPECT_EQ(data["verdicts"][0]["groups"][0]["count"], 2);
  EXPECT_EQ(data["leftOut"], nlohmann::json::array({dir.File("pics/c.jpeg")}));
}

TEST(ReportTool, OtherSizesAreFiguredInMemoryAsFilesMadeAtThemWouldBe) {
  test::TempDir dir;
  for (const char* folder : {"pics", "at90"}) {
    fs::create_directories(dir.Path() / folder);
    test::WriteBytes(dir.File(std::string(folder) + "/a.bmp"), BusyBmp(300, 200, 3));
    test::WriteBytes(dir.File(std::string(folder) + "/b.bmp"), BusyBmp(90, 60, 4));
  }
  const std::string pagePath = dir.File("report.html");
  const ToolRun run =
      RunThumbsTool({"--report", pagePath, "--size", "150", "--sizes", "90,150", "--json", dir.File("pics")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The files hold --size, wherever --sizes lists it.
  for (const nlohmann::json& line : JsonLines(run.out)) EXPECT_EQ(line["size"], 150);
  ASSERT_EQ(RunThumbsTool({"--size", "150", dir.File("at90")}).status, 0);
  EXPECT_EQ(test::ReadBytes(dir.File("pics/thumb_a.png")), test::ReadBytes(dir.File("at90/thumb_a.png")));
  EXPECT_EQ(test::ReadBytes(dir.File("pics/thumb1_b.png")), test::ReadBytes(dir.File("at90/thumb1_b.png")));

  const ToolRun at90 = RunThumbsTool({"--size", "90", "--json", "--metrics", dir.File("at90")});
  ASSERT_EQ(at90.status, 0) << at90.err;
  const std::vector<nlohmann::json> files90 = JsonLines(at90.out);
  const nlohmann::json data = PageData(pagePath);
  EXPECT_EQ(data["sizes"], nlohmann::json::array({150, 90}));
  ASSERT_EQ(data["pictures"].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const nlohmann::json& sizes = data["pictures"][i]["sizes"];
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0]["size"], 90);  // ascending
    for (const char* method : {"smooth", "stretched"}) {
      for (const char* field : {"width", "height", "psnr", "ssim"}) {
        EXPECT_EQ(sizes[0][method][field], files90[i][method][field]) << i << " " << method << " " << field;
      }
    }
    EXPECT_EQ(sizes[1]["smooth"]["ssim"], data["pictures"][i]["smooth"]["ssim"]);
  }
  EXPECT_EQ(data["verdicts"].size(), 2u);
  EXPECT_EQ(data["pictures"][1]["sizes"][0]["scaling"], "kept");  // 90 px long at 90
  EXPECT_EQ(data["pictures"][1]["sizes"][1]["scaling"], "enlarged");
}

// Transparent sources: each method's reference at another size is flattened as that method
// flattens the source, as --metrics flattens it.
TEST(ReportTool, OtherSizesOfTransparentPicturesAreFiguredAsMetricsFiguresThem) {
  test::TempDir dir;
  for (const char* folder : {"pics", "at90"}) {
    fs::create_directories(dir.Path() / folder);
    for (const char* name : {"tbbn3p08.png", "tbrn2c08.png"}) {
      fs::copy_file(test::CorporaDir() / "pngsuite" / name, dir.Path() / folder / name);
    }
  }
  const std::string pagePath = dir.File("report.html");
  ASSERT_EQ(RunThumbsTool({"-q", "--report", pagePath, "-s", "150", "--sizes", "90", dir.File("pics")}).status, 0);
  const ToolRun at90 = RunThumbsTool({"--size", "90", "--json", "--metrics", dir.File("at90")});
  ASSERT_EQ(at90.status, 0) << at90.err;
  const std::vector<nlohmann::json> files90 = JsonLines(at90.out);
  const nlohmann::json data = PageData(pagePath);
  ASSERT_EQ(files90.size(), 2u);
  ASSERT_EQ(data["pictures"].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(files90[i]["transparent"], true) << i;
    const nlohmann::json& at90InPage = data["pictures"][i]["sizes"][0];
    EXPECT_EQ(at90InPage["size"], 90);
    for (const char* method : {"smooth", "stretched"}) {
      for (const char* field : {"width", "height", "psnr", "ssim"}) {
        EXPECT_EQ(at90InPage[method][field], files90[i][method][field]) << i << " " << method << " " << field;
      }
    }
  }
}

// The page names each reference's backdrop in --metrics' words: a GIF's is its background
// colour and its mask, a PNG with one transparent colour keeps that colour and uses its mask.
// Each transparent picture has its figures as seen on the page and a verdict by them; the
// headline is the sentence, by group.
TEST(ReportTool, BackdropsAreNamedAsMetricsNamesThemAndTheVerdictIsAsSeen) {
  test::TempDir dir;
  fs::create_directories(dir.Path() / "pics");
  std::vector<std::uint8_t> indices(64 * 48);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>((i % 64) / 8 % 4);
  test::WriteBytes(dir.File("pics/clear.gif"), test::GifBuilder(64, 48)
                                                   .GlobalColorTable(test::DistinctColors(4))
                                                   .Background(2)
                                                   .GraphicControl(0, 0, 1)
                                                   .Image({.width = 64, .height = 48, .indices = indices})
                                                   .Trailer()
                                                   .Bytes());
  test::PngPixels keyed{60, 40, 2, 8, {}};
  for (int i = 0; i < 60 * 40; ++i) {
    const bool hole = (i % 60) / 10 % 2;
    keyed.samples.insert(keyed.samples.end(), {std::uint16_t(hole ? 10 : 200), std::uint16_t(hole ? 20 : i % 60 * 4),
                                               std::uint16_t(hole ? 30 : 90)});
  }
  test::PngFileOptions options;
  options.trns = {0, 10, 0, 20, 0, 30};
  test::WriteBytes(dir.File("pics/keyed.png"), test::MakePng(keyed, options));
  const std::string pagePath = dir.File("report.html");
  ASSERT_EQ(RunThumbsTool({"-q", "--report", pagePath, "--size", "90", dir.File("pics")}).status, 0);
  const ToolRun metrics = RunThumbsTool({"--json", "--metrics", "--size", "90", dir.File("pics")});
  ASSERT_EQ(metrics.status, 0) << metrics.err;
  const std::vector<nlohmann::json> files = JsonLines(metrics.out);
  const nlohmann::json data = PageData(pagePath);
  ASSERT_EQ(files.size(), 2u);
  ASSERT_EQ(data["pictures"].size(), 2u);
  EXPECT_EQ(files[0]["smooth"]["backdrop"].get<std::string>().rfind("flattened over the background colour #", 0), 0u);
  EXPECT_EQ(files[0]["stretched"]["backdrop"], "flattened through its mask onto white");
  EXPECT_EQ(files[1]["smooth"]["backdrop"], "its transparent colour kept as it is");
  EXPECT_EQ(files[1]["stretched"]["backdrop"], "flattened through its mask onto white");
  const std::map<std::string, std::string> closer = {
      {"ScaleImage", "smooth"}, {"StretchDraw", "stretched"}, {"equal", "equal"}};
  for (std::size_t i = 0; i < 2; ++i) {
    const nlohmann::json& p = data["pictures"][i];
    EXPECT_EQ(p["transparent"], true);
    for (const char* method : {"smooth", "stretched"}) {
      EXPECT_EQ(p[method]["backdrop"], files[i][method]["backdrop"]) << i << " " << method;
      EXPECT_EQ(p[method]["seenSsim"], files[i][method]["seen_ssim"]) << i << " " << method;
    }
    EXPECT_EQ(p["closer"], closer.at(files[i]["closer"].get<std::string>())) << i;
    EXPECT_EQ(p["robust"], files[i]["robust"]) << i;
  }
  const std::string headline = data["verdicts"][0]["headline"];
  EXPECT_TRUE(headline.starts_with("Enlargements (2 pictures): ")) << headline;
  EXPECT_FALSE(std::string(data["robustMeaning"]).empty());
}

// A 400 x 2 picture has no thumbnail at 50 (its shorter side would be 0) but has one at 200.
TEST(ReportTool, ASizeWithoutAThumbnailSaysWhyAndTheOtherSizesStillCount) {
  test::TempDir dir;
  for (const char* folder : {"pics", "at200"}) {
    fs::create_directories(dir.Path() / folder);
    test::WriteBytes(dir.File(std::string(folder) + "/thin.bmp"), BusyBmp(400, 2, 6));
  }
  const std::string pagePath = dir.File("report.html");
  ASSERT_EQ(RunThumbsTool({"-q", "--report", pagePath, "-s", "220", "--sizes", "50,200", dir.File("pics")}).status, 0);
  const ToolRun at200 = RunThumbsTool({"--size", "200", "--json", "--metrics", dir.File("at200")});
  ASSERT_EQ(at200.status, 0) << at200.err;
  const std::vector<nlohmann::json> files200 = JsonLines(at200.out);
  ASSERT_EQ(files200.size(), 1u);
  const nlohmann::json data = PageData(pagePath);
  ASSERT_EQ(data["pictures"].size(), 1u);
  const nlohmann::json& sizes = data["pictures"][0]["sizes"];
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0]["size"], 50);
  EXPECT_EQ(sizes[0]["error"], graphics::msg::Format(graphics::msg::kThumbSideZero, 400, 2, 50));
  EXPECT_EQ(sizes[1]["size"], 200);
  for (const char* method : {"smooth", "stretched"}) {
    for (const char* field : {"width", "height", "psnr", "ssim"}) {
      EXPECT_EQ(sizes[1][method][field], files200[0][method][field]) << method << " " << field;
    }
  }
  EXPECT_EQ(sizes[2]["size"], 220);
  EXPECT_TRUE(sizes[2]["smooth"]["ssim"].is_number());
}

// A thin bottom-up bitmap (its rows boxed, and read whole once a size fails) is figured by
// --sizes as by --metrics, to the printed digit.
TEST(ReportTool, AThinBottomUpBitmapIsFiguredAlikeByEveryPath) {
  test::TempDir dir;
  for (const char* folder : {"pics", "at130"}) {
    fs::create_directories(dir.Path() / folder);
    test::WriteBytes(dir.File(std::string(folder) + "/thin.bmp"), BusyBmp(65, 6500, 3));
  }
  const std::string pagePath = dir.File("report.html");
  ASSERT_EQ(RunThumbsTool({"-q", "--report", pagePath, "--size", "220", "--sizes", "130,50", dir.File("pics")}).status,
            0);
  const ToolRun at130 = RunThumbsTool({"--size", "130", "--json", "--metrics", dir.File("at130")});
  ASSERT_EQ(at130.status, 0) << at130.err;
  const std::vector<nlohmann::json> files130 = JsonLines(at130.out);
  ASSERT_EQ(files130.size(), 1u);
  const nlohmann::json data = PageData(pagePath);
  const nlohmann::json& sizes = data["pictures"][0]["sizes"];
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_TRUE(sizes[0].contains("error"));  // 50 px
  EXPECT_EQ(sizes[1]["size"], 130);
  for (const char* method : {"smooth", "stretched"}) {
    for (const char* field : {"psnr", "ssim"}) {
      EXPECT_EQ(sizes[1][method][field], files130[0][method][field]) << method << " " << field;
    }
  }
}

TEST(ReportTool, EmbedCarriesTheThumbnailFilesBytes) {
  test::TempDir dir;
  test::WriteBytes(dir.File("a.bmp"), BusyBmp(120, 90, 5));
  const std::string pagePath = dir.File("sent.html");
  ASSERT_EQ(RunThumbsTool({"--report", pagePath, "--embed", dir.File("a.bmp")}).status, 0);
  const nlohmann::json data = PageData(pagePath);
  for (const auto& [method, file] : {std::pair{"smooth", "thumb_a.png"}, std::pair{"stretched", "thumb1_a.png"}}) {
    const std::vector<std::uint8_t> bytes = test::ReadBytes(dir.File(file));
    EXPECT_EQ(data["pictures"][0][method]["src"],
              "data:image/png;base64," + cli::Base64(std::string(bytes.begin(), bytes.end())));
  }
}

TEST(ReportTool, AnEntryWhoseThumbnailsALaterFileReplacedShowsNoPictures) {
  test::TempDir dir;
  test::WriteBytes(dir.File("a.bmp"), BusyBmp(120, 90, 7));
  fs::copy_file(test::CorporaDir() / "pngsuite" / "basn2c08.png", dir.File("a.png"));
  const std::string pagePath = dir.File("r.html");
  ASSERT_EQ(RunThumbsTool({"-q", "--report", pagePath, dir.Path().string()}).status, 0);
  const nlohmann::json data = PageData(pagePath);
  ASSERT_EQ(data["pictures"].size(), 2u);
  const nlohmann::json& earlier = data["pictures"][0];
  EXPECT_EQ(earlier["replacedBy"], dir.File("a.png"));
  EXPECT_TRUE(earlier["smooth"]["src"].is_null());
  EXPECT_TRUE(earlier["stretched"]["src"].is_null());
  EXPECT_EQ(data["pictures"][1]["smooth"]["src"], "thumb_a.png");
  ASSERT_EQ(data["warnings"].size(), 1u);
  EXPECT_EQ(data["warnings"][0], "warning: " + dir.File("a.png") + " replaced the thumbnails of " + dir.File("a.bmp"));
}

// A list typed in order, the written size among the others: the files are still written at
// --size (200 by default), over none of the thumbnails already there at another size, and the
// page gives the figures at every size listed.
TEST(ReportTool, SizesListsFiguresAndTheFilesKeepTheSizeAskedFor) {
  test::TempDir dir;
  for (const char* folder : {"pics", "at200"}) {
    fs::create_directories(dir.Path() / folder);
    test::WriteBytes(dir.File(std::string(folder) + "/a.bmp"), BusyBmp(300, 200, 3));
  }
  ASSERT_EQ(RunThumbsTool({dir.File("at200")}).status, 0);
  const std::string pagePath = dir.File("report.html");
  const ToolRun run = RunThumbsTool({"--report", pagePath, "--sizes", "50,100,150,200", "--json", dir.File("pics")});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const nlohmann::json& line : JsonLines(run.out)) EXPECT_EQ(line["size"], 200);
  EXPECT_EQ(test::ReadBytes(dir.File("pics/thumb_a.png")), test::ReadBytes(dir.File("at200/thumb_a.png")));
  EXPECT_EQ(test::ReadBytes(dir.File("pics/thumb1_a.png")), test::ReadBytes(dir.File("at200/thumb1_a.png")));
  const nlohmann::json data = PageData(pagePath);
  EXPECT_EQ(data["size"], 200);
  EXPECT_EQ(data["sizes"], nlohmann::json::array({200, 50, 100, 150}));
  EXPECT_EQ(data["verdicts"].size(), 4u);
}

// The run ends with one line naming the page: its path as given and its address.
TEST(ReportTool, TheRunNamesThePageItWrote) {
  test::TempDir dir;
  test::WriteBytes(dir.File("a.bmp"), BusyBmp(120, 90, 5));
  const std::string pagePath = dir.File("the report #1.html");
  const ToolRun run = RunThumbsTool({"-q", "--report", pagePath, dir.File("a.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The temporary folder's name holds no byte that needs encoding.
  const std::string address = "file://" + dir.Path().lexically_normal().string() + "/the%20report%20%231.html";
  EXPECT_EQ(run.err, "velmora-thumbs: report: " + pagePath + " (" + address + ")\n");
}

TEST(ReportTool, APageThatCannotBeWrittenFailsTheRunAndSaysWhy) {
  test::TempDir dir;
  test::WriteBytes(dir.File("a.bmp"), BusyBmp(120, 90, 6));
  const std::string pagePath = dir.File("missing/report.html");
  const ToolRun run = RunThumbsTool({"--report", pagePath, dir.File("a.bmp")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("velmora-thumbs: cannot write the report " + pagePath + ": No such file or directory"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::exists(dir.File("thumb_a.png"))) << "the thumbnails are made all the same";
  EXPECT_EQ(run.err.find("velmora-thumbs: report: "), std::string::npos) << "no page is named";
}

// The page is written as it is made: a page of some 15 MB carrying its thumbnails is written
// within an address space of 48 MiB, where holding it whole a few times over does not fit.
TEST(ReportTool, EmbedWritesAPageLargerThanTheMemoryItMayHold) {
  test::TempDir dir;
  fs::create_directories(dir.Path() / "pics");
  for (std::uint32_t i = 0; i < 60; ++i) {
    test::WriteBytes(dir.File("pics/p" + std::to_string(100 + i) + ".bmp"), BusyBmp(220, 165, 100 + i));
  }
  const std::string pagePath = dir.File("sent.html");
  test::ToolOptions limited;
  limited.addressSpaceBytes = std::uint64_t{48} << 20;
  const ToolRun run = RunThumbsTool({"-q", "-j1", "--report", pagePath, "--embed", dir.File("pics")}, limited);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(fs::file_size(pagePath), std::uintmax_t{12} << 20) << "the page must outgrow the limit's room";
  const nlohmann::json data = PageData(pagePath);
  ASSERT_EQ(data["pictures"].size(), 60u);
  const std::vector<std::uint8_t> last = test::ReadBytes(dir.File("pics/thumb1_p159.png"));
  EXPECT_EQ(data["pictures"][59]["stretched"]["src"],
            "data:image/png;base64," + cli::Base64(std::string(last.begin(), last.end())));
}

// A run ended early by a closed pipe (| head -1) has not reached every file: the complete
// page of an earlier run stays, and the run says so.
TEST(ReportTool, ARunCutShortKeepsTheEarlierPage) {
  test::TempDir dir;
  fs::create_directories(dir.Path() / "pics");
  for (std::uint32_t i = 0; i < 80; ++i) {
    test::WriteBytes(dir.File("pics/p" + std::to_string(100 + i) + ".bmp"), BusyBmp(160, 120, i));
  }
  const std::string pagePath = dir.File("report.html");
  ASSERT_EQ(RunThumbsTool({"-q", "--report", pagePath, dir.File("pics")}).status, 0);
  const std::vector<std::uint8_t> whole = test::ReadBytes(pagePath);
  ASSERT_EQ(PageData(pagePath)["counts"]["files"], 80);

  test::ToolOptions headOne;
  headOne.closeStdoutAfterFirstLine = true;
  const ToolRun cut = RunThumbsTool({"-q", "-j1", "--report", pagePath, dir.File("pics")}, headOne);
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("velmora-thumbs: the report " + pagePath + " is left as it was: the run ended before "),
            std::string::npos)
      << cut.err;
  EXPECT_NE(cut.err.find(" of its 80 files"), std::string::npos) << cut.err;
  EXPECT_EQ(test::ReadBytes(pagePath), whole);
}

// --- Where the page may go ---------------------------------------------------------------

// In a folder holding beach.png, dog.bmp and an earlier page: the page's path and the
// operands, as given to the tool relative to the folder.
struct PagePlaceCase {
  const char* name;
  const char* page;
  std::vector<const char*> operands;
  const char* refused;  // the usage problem's path is the page; null when the run goes on
  bool runFile;         // refused as a file of the run rather than as a picture
};
class PagePlaces : public ::testing::TestWithParam<PagePlaceCase> {};

TEST_P(PagePlaces, APageNeverTakesThePlaceOfAFileOfTheRunOrOfAPicture) {
  const PagePlaceCase& c = GetParam();
  test::TempDir dir;
  fs::copy_file(test::CorporaDir() / "pngsuite" / "basn2c08.png", dir.File("beach.png"));
  test::WriteBytes(dir.File("dog.bmp"), BusyBmp(60, 40, 2));
  test::WriteBytes(dir.File("photo"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'});  // a JPEG's start, no extension
  test::WriteBytes(dir.File("scan.tif"), {'I', 'I', '*', 0, 8, 0, 0, 0});
  test::WriteBytes(dir.File("old.png"), {'<', '!', 'D', 'O', 'C'});  // an earlier page under a picture's name
  const std::vector<std::uint8_t> beachBytes = test::ReadBytes(dir.File("beach.png"));
  std::vector<std::string> arguments = {"--report", dir.File(c.page)};
  for (const char* operand : c.operands) arguments.push_back(dir.File(operand));
  const ToolRun run = RunThumbsTool(arguments);
  if (c.refused == nullptr) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NO_THROW(PageData(dir.File(c.page)));
    return;
  }
  EXPECT_EQ(run.status, 2);
  const std::string problem =
      c.runFile ? "--report would write the page over " + dir.File(c.refused) + ", which this run reads or writes"
                : "--report would write the page over the picture " + dir.File(c.refused);
  EXPECT_EQ(run.err, "velmora-thumbs: " + problem + "\nTry 'velmora-thumbs --help' for more information.\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(dir.File("thumb_dog.png"))) << "refused before anything is made";
  EXPECT_EQ(test::ReadBytes(dir.File("beach.png")), beachBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagePlaces,
    ::testing::Values(
        // "--report *.png" with the page's name forgotten: the shell's first picture is the page.
        PagePlaceCase{"PictureTheShellGave", "beach.png", {"dog.bmp"}, "beach.png", false},
        PagePlaceCase{"PictureOfTheRun", "dog.bmp", {"dog.bmp"}, "dog.bmp", true},
        PagePlaceCase{"ThumbnailTheRunWrites", "thumb_dog.png", {"."}, "thumb_dog.png", true},
        PagePlaceCase{"StretchedThumbnailSpelledOtherwise", "./thumb1_dog.png", {"dog.bmp"}, "./thumb1_dog.png", true},
        PagePlaceCase{"PictureByItsBytes", "photo", {"dog.bmp"}, "photo", false},
        PagePlaceCase{"PictureOfAKindNotRead", "scan.tif", {"dog.bmp"}, "scan.tif", false},
        PagePlaceCase{"EarlierPageUnderAPicturesName", "old.png", {"dog.bmp"}, nullptr, false},
        PagePlaceCase{"NewPage", "report.html", {"dog.bmp", "beach.png"}, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
