// The one exception type of the picture layer: what() is the exact text the user reads.
#pragma once

#include <stdexcept>

namespace velmora::graphics {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace velmora::graphics
