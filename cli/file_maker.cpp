#include "cli/file_maker.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>

#include "cli/freshness.h"
#include "cli/messages.h"
#include "cli/other_sizes.h"
#include "compare/enlargement.h"
#include "compare/flattening.h"
#include "compare/size_sweep.h"
#include "compare/thumbnail_quality.h"
#include "graphics/core/messages.h"
#include "graphics/core/paths.h"
#include "graphics/core/picture_error.h"
#include "thumbnail/thumbnail.h"

namespace velmora::cli {

namespace {

using graphics::msg::Format;

ThumbnailOutcome Describe(const std::string& path) {
  ThumbnailOutcome outcome;
  outcome.path = path;
  const PictureHeader header = ReadThumbnailHeader(path);
  outcome.width = header.width;
  outcome.height = header.height;
  if (header.regularFile) outcome.bytes = header.fileBytes;
  return outcome;
}

}  // namespace

void PutSeen(ThumbnailOutcome& outcome, const std::optional<compare::SeenFigures>& seen) {
  if (!seen) return;
  outcome.seenPsnr = seen->psnr;
  outcome.seenSsim = seen->ssim;
}

std::string OneLine(std::string message) {
  for (std::size_t at = message.find("\r\n"); at != std::string::npos; at = message.find("\r\n", at + 1)) {
    message.replace(at, 2, " ");
  }
  return message;
}

std::uint64_t FileMaker::EstimateBytes(const PictureHeader& header, bool decodes, bool metrics, bool otherSizes) {
  if (!header.regularFile || (!decodes && !metrics)) return 0;
  if (!header.HasSize()) return header.fileBytes + kUnknownHeaderBytes;
  const std::uint64_t pixels = static_cast<std::uint64_t>(*header.width) * static_cast<std::uint64_t>(*header.height);
  const std::uint64_t frames = header.framePixels + header.interlacedFramePixels + header.frameOverheadBytes;
  // The routines: one picture of 4-byte pixels (two for an interlaced PNG, read whole and
  // converted beside itself), or a JPEG's coefficients where they are more, and a GIF's
  // frames.
  const std::uint64_t pictures = pixels * 4 * (header.interlaced ? 2 : 1);
  const std::uint64_t make = std::max(pictures, header.coefficientBytes) + frames;
  // The figures, once the routines are done: the picture loaded whole and converted to
  // RGBA beside it, and for other sizes converted to a bitmap as well.
  const std::uint64_t measure = pixels * (otherSizes ? 12 : 8) + header.coefficientBytes + frames;
  return header.fileBytes + std::max(decodes ? make : 0, metrics ? measure : 0);
}

FileMaker::Prepared FileMaker::Prepare(const FileTask& task) const {
  Prepared prepared;
  if (task.failure) return prepared;
  prepared.kind = thumbnail::ChoosePictureKind(task.source);
  if (prepared.kind == graphics::PictureKind::None) return prepared;
  prepared.header = ReadPictureHeader(task.source, prepared.kind);
  prepared.fresh = settings_.skipFresh && ThumbnailsAreFresh(task.source, prepared.header, settings_.size);
  prepared.reserveBytes =
      EstimateBytes(prepared.header, !prepared.fresh, settings_.metrics || !settings_.sweepSizes.empty(),
                    !settings_.otherSizes.empty());
  return prepared;
}

FileResult FileMaker::Make(const FileTask& task, const Prepared& prepared) const {
  const auto start = std::chrono::steady_clock::now();
  FileResult result;
  result.source = task.source;
  result.kind = prepared.kind;
  result.width = prepared.header.width;
  result.height = prepared.header.height;
  result.size = settings_.size;
  result.replacesSource = task.replacesSource;
  if (!settings_.sweepSizes.empty()) result.sweep.emplace();
  std::optional<compare::FiguresTap> tap;
  if (settings_.metrics) tap.emplace(settings_.size, settings_.fileThreads, settings_.figures);
  try {
    if (task.failure) {
      result.error = *task.failure;
    } else if (!settings_.sweepSizes.empty()) {
      Sweep(result);
    } else if (prepared.fresh) {
      result.skipped = true;
      result.smooth = Describe(thumbnail::ThumbnailFile(task.source, thumbnail::ThumbnailMethod::Smooth));
      result.stretched = Describe(thumbnail::ThumbnailFile(task.source, thumbnail::ThumbnailMethod::Stretched));
    } else {
      MakeBoth(result, task.source, tap ? &*tap : nullptr);
      // Ties the thumbnails to the source as it was before it was read, for --skip-fresh.
      for (const auto* written : {&result.smooth, &result.stretched}) {
        if (*written && prepared.header.regularFile) StampThumbnail((*written)->path, prepared.header.modified);
      }
    }
    // Figures of the thumbnails written: a sweep writes none, and a failed file has none.
    if (settings_.metrics && !result.error && result.smooth && result.stretched) {
      Measure(result, tap ? &*tap : nullptr);
    }
    if (!settings_.otherSizes.empty() && !result.error && settings_.sweepSizes.empty()) {
      result.otherSizes = MeasureOtherSizes(result.source, settings_.otherSizes, settings_.margin, settings_.figures);
    }
  } catch (const std::bad_alloc&) {
    result.error = msg::kOutOfMemory;
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  // Every message on one line: a reader's message that breaks its line in the window reads
  // with a space here.
  if (result.error) *result.error = OneLine(*result.error);
  result.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return result;
}

namespace {

// The tool's line for a thumbnail that was not made.
std::string FailureText(const thumbnail::ThumbnailFailure& failure) {
  using Kind = thumbnail::ThumbnailFailure::Kind;
  switch (failure.kind) {
    case Kind::NotAPicture: {
      const std::string extension = graphics::ExtractFileExt(failure.path);
      return Format(msg::kNotAPicture, extension.empty() ? msg::kNoExtension : extension.c_str());
    }
    case Kind::NotWritten: return Format(msg::kCannotWrite, failure.path.c_str(), failure.reason.c_str());
    case Kind::Unreadable: break;
  }
  return failure.message;
}

}  // namespace

FileResult FileMaker::OutOfMemory(const FileTask& task) const {
  FileResult result;
  result.source = task.source;
  result.kind = thumbnail::ChoosePictureKind(task.source);
  result.size = settings_.size;
  result.replacesSource = task.replacesSource;
  result.error = msg::kOutOfMemory;
  return result;
}

// The button's order; the first failure ends the file, as it ends the window's handler.
void FileMaker::MakeBoth(FileResult& result, const std::string& source, compare::FiguresTap* tap) const {
  const thumbnail::ThumbnailPair pair =
      thumbnail::MakeBothThumbnails(source, settings_.size, {}, tap ? tap->Tap() : thumbnail::MoreConsumers{});
  for (const auto& [made, outcome] :
       {std::pair{&pair.smooth, &result.smooth}, std::pair{&pair.stretched, &result.stretched}}) {
    if (made->failure) {
      result.error = FailureText(*made->failure);
      return;
    }
    *outcome = Describe(made->written);
  }
}

// A size the picture cannot take (a side would be 0 pixels) is left out with one note; the
// file fails only when it can take none of them.
void FileMaker::Sweep(FileResult& result) const {
  std::vector<int> leftOut;
  std::string reason;
  compare::FigureSettings figures = settings_.figures;
  figures.furtherReferences = false;  // the lines show the figures, not the verdict
  compare::SweepSizes(
      result.source, settings_.sweepSizes,
      [&](int size, const compare::QualityReport& report) {
        SweepRow row;
        row.size = size;
        row.scale = compare::ThumbnailScale(report.sourceWidth, report.sourceHeight, size);
        row.smoothWidth = report.smooth.thumbnail.width;
        row.smoothHeight = report.smooth.thumbnail.height;
        row.smoothPsnr = report.smooth.psnr;
        row.smoothSsim = report.smooth.ssim;
        row.stretchedWidth = report.stretched.thumbnail.width;
        row.stretchedHeight = report.stretched.thumbnail.height;
        row.stretchedPsnr = report.stretched.psnr;
        row.stretchedSsim = report.stretched.ssim;
        result.sweep->push_back(row);
      },
      [&](int size, const std::string& message) {
        leftOut.push_back(size);
        if (reason.empty()) reason = message;
      },
      settings_.fileThreads, figures);
  if (leftOut.empty()) return;
  if (result.sweep->empty()) throw graphics::PictureError(reason);
  std::string sizes;
  for (const int size : leftOut) sizes += (sizes.empty() ? "" : ", ") + std::to_string(size);
  result.note =
      Format(leftOut.size() == 1 ? msg::kSweepLeftOutOne : msg::kSweepLeftOut, sizes.c_str(), OneLine(reason).c_str());
}

// From the thumbnails' own decode when they were made in this run; thumbnails found fresh are
// measured from a decode of their own.
void FileMaker::Measure(FileResult& result, compare::FiguresTap* tap) const {
  const compare::QualityReport report =
      tap && tap->Fed() ? tap->Measure(result.smooth->path, result.stretched->path)
                        : compare::MeasureThumbnails(result.source, result.smooth->path, result.stretched->path,
                                                     settings_.fileThreads, settings_.figures);
  result.smooth->psnr = report.smooth.psnr;
  result.smooth->ssim = report.smooth.ssim;
  result.stretched->psnr = report.stretched.psnr;
  result.stretched->ssim = report.stretched.ssim;
  if (settings_.references) {
    result.smooth->reference = report.smooth.reference;
    result.stretched->reference = report.stretched.reference;
  }
  result.transparent = report.sourceHasTransparency;
  if (report.sourceHasTransparency) {
    result.smooth->backdrop = compare::DescribeFlattening(report.flattenings.smooth);
    result.stretched->backdrop = compare::DescribeFlattening(report.flattenings.stretched);
  }
  PutSeen(*result.smooth, report.smoothSeen);
  PutSeen(*result.stretched, report.stretchedSeen);
  result.scale = compare::ThumbnailScale(report.sourceWidth, report.sourceHeight, settings_.size);
  result.verdict = compare::JudgeReport(report, settings_.margin);
}

}  // namespace velmora::cli
