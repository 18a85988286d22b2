#include "cli/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>

#include "cli/base64.h"
#include "cli/collection_verdict.h"
#include "cli/json_report.h"
#include "cli/page_link.h"
#include "cli/report.h"
#include "cli/report_page_sources.h"
#include "compare/enlargement.h"
#include "compare/heat_color.h"
#include "compare/method_facts.h"
#include "compare/verdict_sentence.h"
#include "graphics/core/input_file.h"
#include "graphics/core/paths.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/replacing_file.h"
#include "graphics/png/png_image.h"

namespace velmora::cli {

namespace {

using Json = nlohmann::ordered_json;

// Figures as --json prints them; the verdict is worked out from these same values.
double Ssim4(const ThumbnailOutcome& t) { return RoundedFigure(t.ssim.value_or(0), 4); }
double Psnr2(const ThumbnailOutcome& t) { return RoundedFigure(t.psnr.value_or(0), 2); }
// Those the verdict goes by: as seen on the page for a transparent picture.
double JudgedSsim4(const ThumbnailOutcome& t) { return RoundedFigure(t.seenSsim.value_or(t.ssim.value_or(0)), 4); }
double JudgedPsnr2(const ThumbnailOutcome& t) { return RoundedFigure(t.seenPsnr.value_or(t.psnr.value_or(0)), 2); }

// The verdict the figures were given, or one from these figures alone.
compare::PictureVerdict VerdictOf(const std::optional<compare::PictureVerdict>& verdict, const ThumbnailOutcome& smooth,
                                  const ThumbnailOutcome& stretched, double margin) {
  if (verdict) return *verdict;
  const compare::SsimPair judged{JudgedSsim4(smooth), JudgedSsim4(stretched)};
  return compare::JudgePicture(std::span(&judged, 1), margin);
}

const char* CloserKey(compare::CloserMethod closer) {
  switch (closer) {
    case compare::CloserMethod::Smooth: return "smooth";
    case compare::CloserMethod::Stretched: return "stretched";
    case compare::CloserMethod::Equal: break;
  }
  return "equal";
}

// JSON has no infinity: a PSNR of identical pictures is "inf", as in --json.
Json Figure(double value) { return std::isinf(value) ? Json("inf") : Json(value); }

bool Measured(const FileResult& r) {
  return !r.error && r.smooth && r.stretched && r.smooth->ssim && r.stretched->ssim;
}

int LongerSide(const FileResult& r) { return std::max(r.width.value_or(0), r.height.value_or(0)); }

const char* ScalingName(Scaling scaling) {
  switch (scaling) {
    case Scaling::Reduced: return "reduced";
    case Scaling::Kept: return "kept";
    case Scaling::Enlarged: return "enlarged";
  }
  return "";
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A reference as the page shows it: its pixels as a PNG in a data URI.
std::string PngDataUri(const compare::RgbImage& reference) {
  compare::CheckLayout(reference);
  graphics::TBitmap bitmap;
  bitmap.AllocateUninitialised(reference.width, reference.height, graphics::TPixelFormat::pf24bit);
  for (int y = 0; y < reference.height; ++y) {
    const auto in = reference.Row(y);
    const auto out = bitmap.MutableRow(y);
    for (std::size_t x = 0; x + 2 < in.size(); x += 3) {  // blue, green, red in a bitmap
      out[x] = in[x + 2];
      out[x + 1] = in[x + 1];
      out[x + 2] = in[x];
    }
  }
  graphics::TPngImage image;
  image.Assign(bitmap);
  const std::vector<std::uint8_t> png = image.SaveToBytes();
  return "data:image/png;base64," + Base64(std::string(png.begin(), png.end()));
}

bool SameImage(const compare::RgbImage& a, const compare::RgbImage& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// The colours of the difference view, as the window paints its difference pane: "#rrggbb"
// for each difference from 0 to 255.
Json HeatColors() {
  Json colors = Json::array();
  for (int d = 0; d < 256; ++d) {
    const auto c = compare::HeatColor(static_cast<std::uint8_t>(d));
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
    colors.push_back(text);
  }
  return colors;
}

// What the figures of one size say: the two thumbnails' sizes and figures (and those as seen
// on the page, for a transparent picture), the gap the verdict goes by, which method is the
// closer one and whether every reference agrees.
Json SizeEntry(int size, int longerSide, const ThumbnailOutcome& smooth, const ThumbnailOutcome& stretched,
               const compare::PictureVerdict& verdict) {
  Json entry = Json::object();
  entry["size"] = size;
  const Scaling scaling = ScalingAt(longerSide, size);
  entry["scaling"] = ScalingName(scaling);
  // The factor both thumbnails are made with, rounded as the window and --metrics write it.
  entry["factor"] =
      longerSide > 0 ? Json(compare::ScaleHundredths(longerSide, longerSide, size) / 100.0) : Json(nullptr);
  const std::pair<const char*, const ThumbnailOutcome*> methods[] = {{"smooth", &smooth}, {"stretched", &stretched}};
  for (const auto& [key, t] : methods) {
    Json figures = Json::object();
    figures["width"] = t->width.value_or(0);
    figures["height"] = t->height.value_or(0);
    figures["ssim"] = Ssim4(*t);
    figures["psnr"] = Figure(Psnr2(*t));
    if (t->seenSsim) figures["seenSsim"] = RoundedFigure(*t->seenSsim, 4);
    if (t->seenPsnr) figures["seenPsnr"] = Figure(RoundedFigure(*t->seenPsnr, 2));
    entry[key] = figures;
  }
  entry["gap"] = verdict.gap;
  entry["closer"] = CloserKey(verdict.closer);
  entry["robust"] = verdict.robust ? Json(*verdict.robust) : Json(nullptr);
  return entry;
}

Json SpreadJson(const Spread& s) {
  return Json{{"q1", Figure(s.q1)}, {"median", Figure(s.median)}, {"q3", Figure(s.q3)}};
}

Json MethodJson(const MethodVerdict& m) {
  return Json{{"ssim", SpreadJson(m.ssim)}, {"psnr", SpreadJson(m.psnr)}, {"closer", m.closer}, {"robust", m.robust}};
}

PictureFigures FiguresOf(const FileResult& r, const ThumbnailOutcome& smooth, const ThumbnailOutcome& stretched,
                         const compare::PictureVerdict& verdict) {
  PictureFigures p;
  p.kind = r.kind;
  p.transparent = r.transparent.value_or(false);
  p.longerSide = LongerSide(r);
  p.smoothSsim = JudgedSsim4(smooth);
  p.smoothPsnr = JudgedPsnr2(smooth);
  p.stretchedSsim = JudgedSsim4(stretched);
  p.stretchedPsnr = JudgedPsnr2(stretched);
  p.verdict = verdict;
  return p;
}

// Each method's colour as the page's style variable named after its key (--stretched), for a
// light page and for a dark one: the colours the window's chart draws them in.
std::string MethodColours() {
  std::string light, dark;
  for (const compare::MethodFacts& m : compare::kMethods) {
    light += std::string("--") + m.key + ": " + m.colourOnLight + "; ";
    dark += std::string("--") + m.key + ": " + m.colourOnDark + "; ";
  }
  return ":root { " + light + "}\n@media (prefers-color-scheme: dark) {\n  :root { " + dark + "}\n}\n";
}

std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A carried thumbnail's bytes as a data URI in a JSON string, read and encoded a piece at a
// time; null when its file cannot be opened.
void PutThumbnail(const CarriedPart* part, const PagePut& put) {
  if (part && part->uri) {
    put("\"");
    put(*part->uri);
    return put("\"");
  }
  std::optional<graphics::InputFile> file;
  try {
    if (part) file.emplace(part->path, graphics::ReadLimits{});
  } catch (const graphics::PictureError&) {
  }
  if (!file) return put("null");
  put("\"data:image/png;base64,");
  // A multiple of 3 bytes: each piece's base64 ends without padding but the last.
  std::string piece(48u << 10, '\0');
  for (std::size_t got; (got = file->Read(piece.data(), piece.size())) > 0;) {
    put(Base64(std::string_view(piece.data(), got)));
    if (got < piece.size()) break;
  }
  put("\"");
}

void WriteDataWithThumbnails(std::string_view data, const std::vector<CarriedPart>& embedded, const PagePut& put) {
  if (embedded.empty()) return put(data);
  // Each carried thumbnail stands in the data as "src": followed by its number, and each
  // carried reference as "reference": or "stretchedReference": followed by its number, which
  // only the page's own entries write outside a string: a name is always inside one.
  constexpr std::string_view kKeys[] = {"\"src\":", "\"reference\":", "\"stretchedReference\":"};
  bool inString = false;
  std::size_t done = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c != '"') continue;
    std::size_t digits = data.size();
    for (const std::string_view key : kKeys) {
      if (data.compare(i, key.size(), key) == 0) digits = i + key.size();
    }
    if (digits >= data.size() || data[digits] < '0' || data[digits] > '9') {
      inString = true;
      continue;
    }
    std::size_t end = digits, number = 0;
    for (; end < data.size() && data[end] >= '0' && data[end] <= '9'; ++end) number = number * 10 + (data[end] - '0');
    put(data.substr(done, digits - done));
    PutThumbnail(number < embedded.size() ? &embedded[number] : nullptr, put);
    done = end;
    i = end - 1;
  }
  put(data.substr(done));
}

void RenderReportPage(const std::string& title, const std::string& jsonData, const std::vector<CarriedPart>& embedded,
                      const PagePut& put) {
  // "<" only ever stands inside a JSON string, where \u003c means the same character.
  std::string data;
  data.reserve(jsonData.size());
  for (const char c : jsonData) {
    if (c == '<') {
      data += "\\u003c";
    } else {
      data += c;
    }
  }
  const std::string escapedTitle = HtmlEscaped(title);
  const std::string methodColours = MethodColours();
  // The template with each marker replaced, in the order they stand in it; the markers are
  // looked for in the template alone, so that nothing filled in (a file name in the data)
  // is ever taken for one.
  const std::pair<std::string_view, std::string_view> parts[] = {{"@TITLE@", escapedTitle},
                                                                 {"/*@METHOD-COLOURS@*/", methodColours},
                                                                 {"/*@STYLE@*/", kReportCss},
                                                                 {"@DATA@", data},
                                                                 {"/*@SCRIPT@*/", kReportJs}};
  std::string_view page = kReportHtml;
  for (const auto& [marker, with] : parts) {
    const std::size_t at = page.find(marker);
    if (at == std::string_view::npos) continue;
    put(page.substr(0, at));
    if (marker == "@DATA@") {
      WriteDataWithThumbnails(with, embedded, put);
    } else {
      put(with);
    }
    page.remove_prefix(at + marker.size());
  }
  put(page);
}

// One measured picture at the written size: what it is, both thumbnails' figures, how each
// reference was flattened, and where the page finds each thumbnail.
Json PictureEntry(const FileResult& r, std::size_t id, int written, const HtmlReportSettings& settings,
                  const std::string* replacedBy, const std::string* reference, const std::string* stretchedReference,
                  std::vector<CarriedPart>& embedded) {
  Json p = Json::object();
  p["id"] = id;
  p["source"] = r.source;
  p["name"] = FileName(r.source);
  const char* kind = graphics::KindKey(r.kind);
  p["kind"] = kind ? Json(kind) : Json(nullptr);
  p["width"] = r.width.value_or(0);
  p["height"] = r.height.value_or(0);
  p["transparent"] = r.transparent.value_or(false);
  p["skipped"] = r.skipped;
  if (replacedBy) p["replacedBy"] = *replacedBy;
  // The reference each thumbnail is held against, at its size; the stretched thumbnail's only
  // where it differs (a transparent source, flattened as each method flattens it).
  // With --embed, every reference is written into the page when its place comes, as the
  // thumbnails are, so that the data never holds them all.
  const auto carry = [&](const std::string& uri) {
    if (!settings.embed) return Json(uri);
    embedded.push_back({std::string(), &uri});
    return Json(embedded.size() - 1);
  };
  p["reference"] = reference && !replacedBy ? carry(*reference) : Json(nullptr);
  if (stretchedReference && !stretchedReference->empty() && !replacedBy) {
    p["stretchedReference"] = carry(*stretchedReference);
  }
  const Json at = SizeEntry(written, LongerSide(r), *r.smooth, *r.stretched,
                            VerdictOf(r.verdict, *r.smooth, *r.stretched, settings.margin));
  for (auto it = at.begin(); it != at.end(); ++it) p[it.key()] = it.value();
  const std::pair<const char*, const ThumbnailOutcome*> thumbnails[] = {{"smooth", &*r.smooth},
                                                                        {"stretched", &*r.stretched}};
  for (const auto& [key, t] : thumbnails) {
    Json& figures = p[key];
    figures["bytes"] = t->bytes.value_or(0);
    // How the reference of a transparent source was flattened, in --metrics' words.
    figures["backdrop"] = t->backdrop ? Json(*t->backdrop) : Json(nullptr);
    if (replacedBy) {
      figures["src"] = nullptr;  // the file now holds the later picture's thumbnail
    } else if (settings.embed) {
      // The thumbnail's number among those the page carries: its bytes go into the page as
      // it is written, never all at once in memory.
      figures["src"] = embedded.size();
      embedded.push_back({t->path, nullptr});
    } else {
      figures["src"] = LinkFromPage(settings.path, t->path);
    }
  }
  return p;
}

}  // namespace

void HtmlReport::Add(const FileResult& result) {
  if (Replaced(result)) {
    replacedBy_[result.replacesSource] = result.source;
    warnings_.push_back(CollisionWarning(result));
  }
  const std::size_t index = results_.size();
  results_.push_back(result);
  // The references' pixels are not kept past this point: only the PNGs that the page carries.
  for (std::optional<ThumbnailOutcome>* t : {&results_.back().smooth, &results_.back().stretched}) {
    if (*t) (*t)->reference.reset();
  }
  if (Measured(result)) KeepReferences(result, index);
}

// The references of the pictures that come first in the gallery's first order, as long as
// they fit the budget: a picture's are kept only when every picture before it in that order
// kept its own.
void HtmlReport::KeepReferences(const FileResult& r, std::size_t index) {
  if (!r.smooth->reference || !r.stretched->reference) return;
  // The gallery's gap: the verdict's own, so that the references carried are those of the
  // pictures the gallery shows first, transparent ones judged as seen included.
  const double gap = VerdictOf(r.verdict, *r.smooth, *r.stretched, settings_.margin).gap;
  const Candidate candidate{std::abs(gap), index};
  const bool unlimited = settings_.embed;
  if (!unlimited && dropped_ && !(*dropped_ < candidate)) return;
  References references;
  references.smooth = PngDataUri(*r.smooth->reference);
  if (!SameImage(*r.smooth->reference, *r.stretched->reference)) {
    references.stretched = PngDataUri(*r.stretched->reference);
  }
  referenceBytes_ += references.Bytes();
  references_[index] = std::move(references);
  kept_.insert(candidate);
  while (!unlimited && referenceBytes_ > settings_.referenceBudget) {
    const Candidate last = *kept_.begin();
    kept_.erase(kept_.begin());
    const auto it = references_.find(last.index);
    referenceBytes_ -= it->second.Bytes();
    references_.erase(it);
    if (!dropped_ || *dropped_ < last) dropped_ = last;
  }
}

std::string HtmlReport::Data() const {
  std::vector<CarriedPart> embedded;
  std::string data = Data(embedded);
  std::string out;
  WriteDataWithThumbnails(data, embedded, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

std::string HtmlReport::Data(std::vector<CarriedPart>& embedded) const {
  const int written = settings_.sizes.empty() ? 0 : settings_.sizes.front();
  Json data = Json::object();
  data["tool"] = settings_.tool;
  data["arguments"] = settings_.arguments;
  data["size"] = written;
  data["sizes"] = settings_.sizes;
  data["embed"] = settings_.embed;
  // Both methods in the order the page shows them, with the names and words it uses.
  Json methods = Json::array();
  for (const compare::MethodFacts& m : compare::kMethods) {
    methods.push_back(Json{{"key", m.key}, {"name", m.name}, {"does", m.does}, {"filePrefix", m.filePrefix}});
  }
  data["methods"] = std::move(methods);
  data["margin"] = settings_.margin;
  data["robustMeaning"] = compare::kRobustMeaning;

  Json pictures = Json::array();
  Json failures = Json::array();
  // Each size's figures of every measured picture, for the verdicts.
  std::vector<int> ascending = settings_.sizes;
  std::sort(ascending.begin(), ascending.end());
  std::vector<std::vector<PictureFigures>> bySize(ascending.size());
  auto sizeIndex = [&](int size) {
    return static_cast<std::size_t>(std::lower_bound(ascending.begin(), ascending.end(), size) - ascending.begin());
  };
  int files = 0;
  for (const FileResult& r : results_) {
    ++files;
    if (r.error) {
      failures.push_back(Json{{"source", r.source}, {"message", *r.error}});
      continue;
    }
    if (!Measured(r)) continue;
    const auto replaced = replacedBy_.find(r.source);
    const auto references = references_.find(static_cast<std::size_t>(files - 1));
    const bool carried = references != references_.end();
    Json p = PictureEntry(
        r, pictures.size(), written, settings_, replaced == replacedBy_.end() ? nullptr : &replaced->second,
        carried ? &references->second.smooth : nullptr, carried ? &references->second.stretched : nullptr, embedded);
    const compare::PictureVerdict verdict = VerdictOf(r.verdict, *r.smooth, *r.stretched, settings_.margin);
    bySize[sizeIndex(written)].push_back(FiguresOf(r, *r.smooth, *r.stretched, verdict));
    if (settings_.sizes.size() > 1) {
      // Every size in ascending order, the written one included, for the entry's own chart.
      std::vector<Json> sizes(ascending.size());
      sizes[sizeIndex(written)] = SizeEntry(written, LongerSide(r), *r.smooth, *r.stretched, verdict);
      for (const SizeFigures& other : r.otherSizes) {
        const std::size_t i = sizeIndex(other.size);
        if (other.error) {
          sizes[i] = Json{{"size", other.size}, {"error", *other.error}};
          continue;
        }
        const compare::PictureVerdict at = VerdictOf(other.verdict, other.smooth, other.stretched, settings_.margin);
        sizes[i] = SizeEntry(other.size, LongerSide(r), other.smooth, other.stretched, at);
        bySize[i].push_back(FiguresOf(r, other.smooth, other.stretched, at));
      }
      p["sizes"] = sizes;
    }
    pictures.push_back(std::move(p));
  }

  Json verdicts = Json::array();
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    Json groups = Json::array();
    for (const GroupVerdict& g : JudgeCollection(bySize[i], ascending[i])) {
      groups.push_back(Json{{"key", g.key},
                            {"count", g.count},
                            {"smooth", MethodJson(g.smooth)},
                            {"stretched", MethodJson(g.stretched)},
                            {"equal", g.equal}});
    }
    verdicts.push_back(Json{{"size", ascending[i]},
                            {"headline", HeadlineAt(bySize[i], ascending[i], settings_.margin)},
                            {"groups", groups}});
  }

  data["counts"] = Json{{"files", files},
                        {"measured", pictures.size()},
                        {"failed", failures.size()},
                        {"leftOut", leftOut_ ? Json(leftOut_->size()) : Json(nullptr)}};
  data["verdicts"] = std::move(verdicts);
  data["pictures"] = std::move(pictures);
  data["failures"] = std::move(failures);
  data["leftOut"] = leftOut_ ? Json(*leftOut_) : Json(nullptr);
  data["warnings"] = warnings_;
  // Whether every picture's reference is in the page, or those of the gallery's first only.
  data["references"] = Json{{"carried", references_.size()}, {"all", !dropped_.has_value()}};
  data["heatColors"] = HeatColors();
  return data.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string HtmlReport::Title() const {
  const int written = settings_.sizes.empty() ? 0 : settings_.sizes.front();
  std::size_t measured = 0;
  for (const FileResult& r : results_) measured += Measured(r) ? 1 : 0;
  return "Velmora report: " + std::to_string(measured) + (measured == 1 ? " picture" : " pictures") + " at " +
         std::to_string(written) + " px";
}

void HtmlReport::Render(const PagePut& put) const {
  std::vector<CarriedPart> embedded;
  const std::string data = Data(embedded);
  RenderReportPage(Title(), data, embedded, put);
}

std::string HtmlReport::Page() const {
  std::string page;
  Render([&page](std::string_view piece) { page.append(piece); });
  return page;
}

void HtmlReport::Write() const {
  graphics::ReplacingFile file(settings_.path);
  Render([&file](std::string_view piece) { file.Append(piece); });
  file.Commit();
}

std::string FillReportPage(const std::string& title, const std::string& jsonData) {
  std::string page;
  RenderReportPage(title, jsonData, {}, [&page](std::string_view piece) { page.append(piece); });
  return page;
}

}  // namespace velmora::cli
