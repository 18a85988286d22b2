// The two thumbnail methods and the names of their files: the one place that spells them.
#pragma once

#include <string>
#include <string_view>

namespace velmora::thumbnail {

enum class ThumbnailMethod {
  Smooth,     // ScaleImage's block averaging: thumb_<name>.png
  Stretched,  // StretchDraw's picking: thumb1_<name>.png
};

// "thumb_" or "thumb1_".
std::string_view ThumbnailPrefix(ThumbnailMethod method);
// The source's folder part, the method's prefix, then the source's file name with its
// extension replaced by ".png".
std::string ThumbnailFile(std::string_view sourcePicture, ThumbnailMethod method);
// Whether a file name is one the methods write: a prefix, anything, ".png".
bool IsThumbnailFileName(std::string_view fileName);

}  // namespace velmora::thumbnail
