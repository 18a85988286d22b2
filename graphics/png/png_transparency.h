// What a loaded PNG's transparency makes of it when converted and drawn.
#pragma once

namespace velmora::graphics {

enum class PngTransparency {
  None,         // no tRNS, no alpha channel
  SingleColor,  // tRNS on grey or truecolour, or a palette with exactly one entry below 255
  Alpha,        // an alpha channel, or a palette with any other number of entries below 255
};

}  // namespace velmora::graphics
