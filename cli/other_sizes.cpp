#include "cli/other_sizes.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "compare/size_sweep.h"
#include "compare/thumbnail_quality.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/picture.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail.h"

namespace velmora::cli {

namespace {

ThumbnailOutcome Outcome(const compare::ThumbnailFigures& figures) {
  ThumbnailOutcome outcome;
  outcome.width = figures.thumbnail.width;
  outcome.height = figures.thumbnail.height;
  outcome.psnr = figures.psnr;
  outcome.ssim = figures.ssim;
  return outcome;
}

// Every size of sizes swept from one decode, in the order of sizes.
std::vector<SizeFigures> Sweep(const std::string& source, std::span<const int> sizes) {
  std::vector<SizeFigures> figures;
  compare::SweepSizes(source, sizes, [&](int size, const compare::QualityReport& report) {
    figures.push_back(SizeFigures{size, Outcome(report.smooth), Outcome(report.stretched), std::nullopt});
  });
  return figures;
}

// The sweep stops at the first size it cannot make. Which sizes those are follows from the
// picture's size alone, so the picture is loaded whole to learn it (a picture that cannot be
// read again fails here, as a whole), those sizes carry the routines' message and the others
// are swept again.
std::vector<SizeFigures> SweepAroundSizesWithoutThumbnails(const std::string& source, std::span<const int> sizes) {
  const graphics::PictureKind kind = thumbnail::ChoosePictureKind(source);
  if (kind == graphics::PictureKind::None) {
    throw graphics::PictureError(graphics::msg::Format(graphics::msg::kUnknownExtension, ""));
  }
  int width = 0, height = 0;
  {
    const std::unique_ptr<graphics::TGraphic> loaded = graphics::CreatePicture(kind);
    loaded->LoadFromFile(source);
    width = loaded->Width();
    height = loaded->Height();
  }
  std::vector<SizeFigures> figures;
  std::vector<int> made;
  for (const int size : sizes) try {
      thumbnail::SmoothThumbSize(width, height, size);
      thumbnail::StretchedThumbSize(width, height, size);
      made.push_back(size);
      figures.push_back(SizeFigures{size, {}, {}, std::nullopt});
    } catch (const graphics::PictureError& e) {
      // A size at which this picture has no thumbnail: the others still count.
      figures.push_back(SizeFigures{size, {}, {}, std::string(e.what())});
    }
  if (made.empty()) return figures;
  std::vector<SizeFigures> swept = Sweep(source, made);
  std::size_t next = 0;
  for (SizeFigures& entry : figures) {
    if (!entry.error && next < swept.size()) entry = std::move(swept[next++]);
  }
  return figures;
}

}  // namespace

// One decode feeds every size's thumbnails and references, as --sweep makes them, so that each
// size's figures are those --metrics gives for the files made at that size.
std::vector<SizeFigures> MeasureOtherSizes(const std::string& source, std::span<const int> sizes) {
  if (sizes.empty()) return {};
  try {
    return Sweep(source, sizes);
  } catch (const graphics::PictureError&) {
    return SweepAroundSizesWithoutThumbnails(source, sizes);
  }
}

}  // namespace velmora::cli
