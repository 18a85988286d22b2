#include "compare/size_sweep.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "compare/reference_rows.h"
#include "graphics/core/bitmap.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/row_feed.h"
#include "graphics/draw/smooth_sweep_sink.h"
#include "graphics/draw/stretch_sink.h"
#include "thumbnail/source_rows.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail.h"

namespace velmora::compare {

using graphics::TBitmap;

namespace {

struct SizePlan {
  int thumbSize = 0;
  graphics::ScaledSize smooth, stretched;
  double factor = 0;
};

SizePlan PlanSize(const graphics::RowShape& shape, int size) {
  return SizePlan{size, thumbnail::SmoothThumbSize(shape.width, shape.height, size),
                  thumbnail::StretchedThumbSize(shape.width, shape.height, size),
                  thumbnail::SmoothScaleFactor(shape.width, shape.height, size)};
}

// The plans of the sizes that can be made; with failed, the others are passed to it. A size
// that fails on a file read row by row fails after loading it whole, as the engine reports a
// fault of the file before the size's.
std::vector<SizePlan> PlanSizes(thumbnail::SourceRows& source, std::span<const int> sizes, const SizeFailed& failed) {
  const auto plan = [&](bool passFailures) {
    std::vector<SizePlan> plans;
    for (int size : sizes) try {
        plans.push_back(PlanSize(source.Rows().Shape(), size));
      } catch (const graphics::PictureError& e) {
        if (!passFailures) throw;
        failed(size, e.what());
      }
    return plans;
  };
  try {
    return plan(false);
  } catch (const graphics::PictureError&) {
    if (!source.Streamed() && !failed) throw;
  }
  if (source.Streamed()) source.LoadWhole();
  return plan(static_cast<bool>(failed));
}

}  // namespace

// One decode feeds every size's two sinks, as the engine makes the thumbnails, and the
// references of all of them.
void SweepSizes(const std::string& sourcePath, std::span<const int> sizes, const SizeReached& reached,
                const SizeFailed& failed) {
  for (int size : sizes) {
    if (size < thumbnail::kMinThumbSize || size > thumbnail::kMaxThumbSize) {
      throw std::invalid_argument("thumbnail size out of range");
    }
  }
  const graphics::PictureKind kind = thumbnail::ChoosePictureKind(sourcePath);
  if (kind == graphics::PictureKind::None) {
    throw graphics::PictureError(graphics::msg::Format(graphics::msg::kUnknownExtension, ""));
  }
  thumbnail::SourceRows source(sourcePath, kind);
  const std::vector<SizePlan> plans = PlanSizes(source, sizes, failed);
  if (plans.empty()) return;
  const graphics::RowSource& rows = source.Rows();
  const graphics::RowShape shape = rows.Shape();
  const MethodFlattenings flattenings = FlatteningsOf(shape, rows);

  std::vector<double> factors;
  for (const SizePlan& plan : plans) factors.push_back(plan.factor);
  // One pass over the rows makes every size's smooth thumbnail.
  graphics::SmoothSweepSink smooth(shape, factors);
  std::vector<ReferenceRequest> requests;
  std::vector<std::unique_ptr<graphics::StretchSink>> stretched;
  for (const SizePlan& plan : plans) {
    requests.push_back({{plan.smooth.width, plan.smooth.height}, flattenings.smooth});
    requests.push_back({{plan.stretched.width, plan.stretched.height}, flattenings.stretched});
    TBitmap drawing;  // pfDevice: white once it has pixels
    drawing.SetSize(plan.stretched.width, plan.stretched.height);
    stretched.push_back(
        graphics::StretchSink::For(rows.PlanStretch(graphics::TRect{0, 0, plan.stretched.width, plan.stretched.height}),
                                   shape, std::move(drawing)));
  }
  ReferenceRows references(shape, requests);
  graphics::RowFeed feed(shape);
  feed.Add(smooth);
  for (std::size_t i = 0; i < plans.size(); ++i) feed.Add(*stretched[i]);
  feed.Add(references);
  rows.FeedRows(feed);

  for (std::size_t i = 0; i < plans.size(); ++i) {
    QualityReport report;
    report.sourceWidth = shape.width;
    report.sourceHeight = shape.height;
    report.flattenings = flattenings;
    report.sourceHasTransparency = references.References().SawTransparency();
    report.smooth = Score(BitmapRgb(smooth.TakeThumbnail(i)), references.References().Reference(i * 2));
    report.stretched = Score(BitmapRgb(stretched[i]->TakeDrawing()), references.References().Reference(i * 2 + 1));
    stretched[i].reset();
    reached(plans[i].thumbSize, report);
  }
}

QualityReport MeasureSize(const std::string& sourcePath, int thumbSize) {
  std::optional<QualityReport> made;
  const int sizes[] = {thumbSize};
  SweepSizes(sourcePath, sizes, [&](int, const QualityReport& report) { made = report; });
  return std::move(*made);
}

}  // namespace velmora::compare
