/*
 * Builds one JSON object from a FileResult and sends it out as one line. Format fills the object
 * field by field, in the order the keys are to appear, with small helpers for names, absent
 * numbers and rounding; it is static and touches no stream. Emit wraps it, adding warnings and
 * failures to the diagnostics around that line.
 */
#include "cli/json_report.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/base64.h"
#include "compare/enlargement.h"
#include "graphics/picture.h"

namespace velmora::cli {

namespace {

using Json = nlohmann::ordered_json;

// Given to the final dump, where the default strict handler would throw on a name or message that
// is not UTF-8.
constexpr auto kReplaceInvalid = Json::error_handler_t::replace;

// The library's own check: its strict dump refuses exactly the strings that are not UTF-8.
bool IsUtf8(const std::string& text) {
  try {
    (void)Json(text).dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

// The object keeps insertion order, so the extra field lands right after the name it belongs to.
void PutName(Json& object, const char* key, const std::string& name) {
  object[key] = name;
  if (!IsUtf8(name)) object[std::string(key) + "_base64"] = Base64(name);
}

// An absent number stays in the object as null; the fields set behind an if are left out
// altogether instead.
Json Number(const std::optional<int>& value) { return value ? Json(*value) : Json(nullptr); }

// Rounded as the plain report prints them; a PSNR of identical pictures, which JSON numbers
// cannot hold, as the string "inf".
Json Rounded(double value, double scale) {
  if (std::isinf(value)) return "inf";
  // A scale of 100 keeps two decimals: 38.4567 becomes 3845.67, rounds to 3846 and is written as
  // 38.46.
  return std::round(value * scale) / scale;
}

Json Thumbnail(const ThumbnailOutcome& thumbnail) {
  Json object = Json::object();
  PutName(object, "path", thumbnail.path);
  object["width"] = Number(thumbnail.width);
  object["height"] = Number(thumbnail.height);
  object["bytes"] = thumbnail.bytes ? Json(*thumbnail.bytes) : Json(nullptr);
  if (thumbnail.psnr) object["psnr"] = Rounded(*thumbnail.psnr, 100);
  if (thumbnail.ssim) object["ssim"] = Rounded(*thumbnail.ssim, 10000);
  if (thumbnail.backdrop) object["backdrop"] = *thumbnail.backdrop;
  if (thumbnail.seenPsnr) object["seen_psnr"] = Rounded(*thumbnail.seenPsnr, 100);
  if (thumbnail.seenSsim) object["seen_ssim"] = Rounded(*thumbnail.seenSsim, 10000);
  return object;
}

}  // namespace

std::string JsonReport::Format(const FileResult& result) {
  Json object = Json::object();
  PutName(object, "source", result.source);
  const char* kind = graphics::KindKey(result.kind);
  // Tested first because a Json string must not be built from a null pointer.
  object["kind"] = kind ? Json(kind) : Json(nullptr);
  object["width"] = Number(result.width);
  object["height"] = Number(result.height);
  // A sweep result lists its sizes here and has neither "size" nor "skipped".
  if (result.sweep) {
    Json sweep = Json::array();
    for (const SweepRow& row : *result.sweep) {
      Json point = Json::object();
      point["size"] = row.size;
      point["scale"] = std::round(row.scale * 10000) / 10000;
      // Decided on the exact factor, not on the four decimals written above.
      point["enlarges"] = compare::Enlarges(row.scale);
      point["smooth"] = {{"width", row.smoothWidth},
                         {"height", row.smoothHeight},
                         {"psnr", Rounded(row.smoothPsnr, 100)},
                         {"ssim", Rounded(row.smoothSsim, 10000)}};
      point["stretched"] = {{"width", row.stretchedWidth},
                            {"height", row.stretchedHeight},
                            {"psnr", Rounded(row.stretchedPsnr, 100)},
                            {"ssim", Rounded(row.stretchedSsim, 10000)}};
      sweep.push_back(point);
    }
    object["sweep"] = sweep;
  } else {
    object["size"] = result.size;
  }
  if (result.smooth) object["smooth"] = Thumbnail(*result.smooth);
  if (result.stretched) object["stretched"] = Thumbnail(*result.stretched);
  if (result.transparent) object["transparent"] = *result.transparent;
  if (result.scale) {
    object["scale"] = std::round(*result.scale * 10000) / 10000;
    object["enlarges"] = compare::Enlarges(*result.scale);
  }
  if (result.verdict) {
    object["closer"] = compare::CloserName(result.verdict->closer);
    if (result.verdict->robust) object["robust"] = *result.verdict->robust;
  }
  if (!result.sweep) object["skipped"] = result.skipped;
  object["ms"] = std::round(result.milliseconds * 10) / 10;
  if (Replaced(result)) PutName(object, "replaces", result.replacesSource);
  if (result.note) object["note"] = *result.note;
  if (result.error) object["error"] = *result.error;
  // An indent of -1 adds no line breaks, and those inside strings are escaped, so the object stays
  // on one line.
  return object.dump(-1, ' ', false, kReplaceInvalid);
}

void JsonReport::Emit(const FileResult& result) {
  if (Replaced(result)) diagnostics_.Warning(CollisionWarning(result));
  out_.Line(Format(result));
  out_.EndRecord();
  // A result may carry both a note and an error; each is then reported, after the object.
  if (result.note) diagnostics_.FileFailed(result.source, *result.note);
  if (result.error) diagnostics_.FileFailed(result.source, *result.error);
}

}  // namespace velmora::cli
