// What became of one file: what the reports print.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compare/picture_verdict.h"
#include "compare/rgb_image.h"
#include "graphics/picture.h"

namespace velmora::cli {

struct ThumbnailOutcome {
  std::string path;                  // as the routine returned it
  std::optional<int> width, height;  // from the written file's header
  std::optional<std::uint64_t> bytes;
  std::optional<double> psnr, ssim;     // with --metrics
  std::optional<std::string> backdrop;  // with --metrics, a transparent source: how it was flattened
  // For the page of --report: the reference the figures hold this thumbnail against, made in
  // memory and never written to a file.
  std::optional<compare::RgbImage> reference;
  // With --metrics, a transparent source: against the picture as a viewer shows it on the page.
  std::optional<double> seenPsnr, seenSsim;
};

// --sweep: both methods' thumbnail sizes and figures at one size.
struct SweepRow {
  int size = 0;
  double scale = 0;  // size / the picture's longer side
  int smoothWidth = 0, smoothHeight = 0;
  double smoothPsnr = 0, smoothSsim = 0;
  int stretchedWidth = 0, stretchedHeight = 0;
  double stretchedPsnr = 0, stretchedSsim = 0;
};

// Both thumbnails' figures at a size other than the one written (--sizes), made in memory:
// their width, height, PSNR and SSIM; no path or bytes.
struct SizeFigures {
  int size = 0;
  ThumbnailOutcome smooth, stretched;
  std::optional<compare::PictureVerdict> verdict;
  std::optional<std::string> error;  // why this size has no figures (a side would be 0)
};

struct FileResult {
  std::string source;
  graphics::PictureKind kind = graphics::PictureKind::None;
  std::optional<int> width, height;                // the source's, from its header
  int size = 0;                                    // asked for
  std::optional<ThumbnailOutcome> smooth;          // thumb_<name>.png, once written (or fresh)
  std::optional<ThumbnailOutcome> stretched;       // thumb1_<name>.png
  bool skipped = false;                            // --skip-fresh found both up to date
  std::optional<bool> transparent;                 // with --metrics: the source has transparency
  std::optional<double> scale;                     // with --metrics: size / the picture's longer side
  std::optional<compare::PictureVerdict> verdict;  // with --metrics: which method is the closer one
  std::vector<SizeFigures> otherSizes;             // with --sizes: the figures at each other size, in order
  std::string replacesSource;                      // an earlier file of the run with the same thumbnails
  std::optional<std::vector<SweepRow>> sweep;      // with --sweep: the sizes worked out, in order
  std::optional<std::string> note;                 // --sweep: the sizes left out, and why
  std::optional<std::string> error;                // the failure line's message
  double milliseconds = 0;

  bool Failed() const { return error.has_value(); }
};

}  // namespace velmora::cli
