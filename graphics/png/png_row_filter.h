// One row of PNG image data: undoing its filter.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::graphics::png {

// Undoes the row's filter in place. prev is the unfiltered row above in the same pass, or
// zeros for a pass's first row; pixelBytes is the filter's distance (at least 1). A filter
// type other than the five is a PictureError.
void UndoRowFilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t rowBytes,
                   int pixelBytes);

}  // namespace velmora::graphics::png
