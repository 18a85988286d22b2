// The figures of both thumbnails at sizes other than the one written (--sizes): the
// thumbnails are made in memory by the same methods and never written, since each
// thumbnail file can hold one size only.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/file_result.h"
#include "compare/figure_settings.h"

namespace velmora::cli {

// Decodes the source once for all the sizes (sizes each 50 to 220). Each size's thumbnails are those the routines would
// write at that size, held against references of their own sizes flattened as that method flattens the source: the
// figures --metrics gives at that size. A size at which the picture has no thumbnail (a side would be 0) carries the
// routines' message instead. Throws the picture's PictureError when it cannot be read again, or std::bad_alloc.
// Each size's verdict is judged with margin.
std::vector<SizeFigures> MeasureOtherSizes(const std::string& source, std::span<const int> sizes, double margin,
                                           const compare::FigureSettings& settings);

}  // namespace velmora::cli
