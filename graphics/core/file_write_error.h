// The picture layer's error for a file it could not write.
#pragma once

#include <string>
#include <utility>

#include "graphics/core/picture_error.h"

namespace velmora::graphics {

// A file that could not be written: what() is the text the user reads; the path and the
// system's own words are kept apart for callers that report them their own way.
class FileWriteError : public PictureError {
 public:
  FileWriteError(const std::string& message, std::string path, std::string reason)
      : PictureError(message), path_(std::move(path)), reason_(std::move(reason)) {}
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

}  // namespace velmora::graphics
