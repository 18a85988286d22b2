// The two methods' figures at many thumbnail sizes from one decode of the picture: how they
// compare depends on the size (the stretched method's error jumps at some ratios). The
// thumbnails are made in memory, as the routines would write them, and no file is written.
// The figures at a size are those --metrics gives for the files made at that size.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "compare/figure_settings.h"
#include "compare/thumbnail_quality.h"

namespace velmora::compare {

// One size's report (thumbnails, references, figures, flattenings), with the size asked for.
using SizeReached = std::function<void(int thumbSize, const QualityReport& report)>;

// A size at which the picture has no thumbnail (a side would be 0 pixels), with the routines'
// message.
using SizeFailed = std::function<void(int thumbSize, const std::string& message)>;

// Loads the source (its kind chosen by the extension, as the routines choose it) once and
// works out the report of every size in sizes (each 50 to 220), calling reached with each in
// the order of sizes as soon as it is known. Throws PictureError as the routines do for the
// source, and std::invalid_argument for a size out of range. A size that cannot be made
// throws too, unless failed is given: then failed hears of it, before any size is reached,
// and the other sizes go on. Up to threads threads share the work (the references are made
// beside the decode and the sizes scored side by side); the figures are the same whatever
// their number, and reached and failed are called on the calling thread.
// settings say what else each size's figures are held against (FigureRequests).
void SweepSizes(const std::string& sourcePath, std::span<const int> sizes, const SizeReached& reached,
                const SizeFailed& failed = {}, int threads = 1, const FigureSettings& settings = {});

// The report of one size: both thumbnails made in memory.
QualityReport MeasureSize(const std::string& sourcePath, int thumbSize, const FigureSettings& settings = {});

}  // namespace velmora::compare
