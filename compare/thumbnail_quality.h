// The quality figures of one source picture's two written thumbnails: each thumbnail read
// back from its file and held against a reference thumbnail of its own size, made from the
// same source with the careful resampler and flattened the way that method flattens a
// transparent source. The window's comparison and the command-line tool's --metrics both
// come from here.
#pragma once

#include <optional>

#include <string>
#include <vector>

#include "compare/figure_settings.h"
#include "compare/flattening.h"
#include "compare/picture_verdict.h"
#include "compare/rgb_image.h"
#include "graphics/core/bitmap.h"

namespace velmora::compare {

// Every pixel of a bitmap, whatever its format, as RGBA, opaque (alpha 255).
RgbaImage BitmapRgba(const graphics::TBitmap& bitmap);

// A thumbnail bitmap made in memory as RGB: the pixels its file would read back as.
RgbImage BitmapRgb(const graphics::TBitmap& bitmap);

// A thumbnail file read back (a PNG, as the routines write it) as RGB. Throws the PNG
// reader's PictureError.
RgbImage ReadThumbnailRgb(const std::string& pngPath);

struct ThumbnailFigures {
  RgbImage thumbnail;  // the file's pixels
  RgbImage reference;  // of the thumbnail's size
  double psnr = 0;     // dB; +infinity when the two are identical
  double ssim = 0;
};

// The figures of a thumbnail against its reference (both of one size).
ThumbnailFigures Score(RgbImage thumbnail, RgbImage reference);

// A thumbnail against the picture as a viewer shows it.
struct SeenFigures {
  double psnr = 0;  // dB; +infinity when the two are identical
  double ssim = 0;
};

struct QualityReport {
  ThumbnailFigures smooth;             // thumb_<name>.png
  ThumbnailFigures stretched;          // thumb1_<name>.png
  bool sourceHasTransparency = false;  // any source pixel less than opaque
  MethodFlattenings flattenings;       // how each reference was flattened
  int sourceWidth = 0, sourceHeight = 0;
  // For a picture with transparency: each thumbnail against the picture composited on the
  // page colour and then resampled, as a viewer shows it. The thumbnail file is what a person
  // gets, so the verdict is given by these; the figures above, against each method's own
  // backdrop, show how much of the difference the backdrop makes.
  std::optional<SeenFigures> smoothSeen, stretchedSeen;
  // The SSIMs the verdict is given by against the further references (Lanczos3 and an area
  // average), in that order; empty when they were not made.
  std::vector<SsimPair> furtherSsims;

  // The SSIMs the verdict is given by: as seen on the page for a picture with transparency.
  SsimPair JudgedSsims() const;
};

// The picture's verdict: the closer method by the judged SSIMs and the margin, robust when
// every further reference gives the same.
PictureVerdict JudgeReport(const QualityReport& report, double margin);

// Both methods' figures into report, each thumbnail against its reference. Without
// stretchedReference the stretched thumbnail's reference is the smooth one's (the same size,
// flattened alike): both are held against it at once, its share of the work done once, with
// the same figures.
void ScoreMethods(QualityReport& report, RgbImage smooth, RgbImage stretched, RgbImage smoothReference,
                  std::optional<RgbImage> stretchedReference);

// Loads the source (its kind chosen by the extension, as the routines choose it) and both
// thumbnail files, and works out the figures. Each reference has its own thumbnail's size and
// is flattened as that method flattens the source (FlatteningsOf); both come from one pass over
// the source's rows. Throws PictureError for a source or thumbnail that cannot be read (the
// unknown-extension text for a source of no picture kind).
// With more than one thread, the references take the rows on a thread of their own, beside
// the decode.
QualityReport MeasureThumbnails(const std::string& sourcePath, const std::string& smoothPath,
                                const std::string& stretchedPath, int threads = 1, const FigureSettings& settings = {});

}  // namespace velmora::compare
