// The string operations on paths that choose the picture kind and name the thumbnail file.
// None of them looks at the file system.
#pragma once

#include <string>
#include <string_view>

namespace velmora::graphics {

// The characters that end a folder part of a path.
struct PathRules {
  std::string_view separators;
};
// Windows paths: the backslash and the colon after a drive letter end a folder part.
inline constexpr PathRules kWindowsPaths{"\\:"};
// This system's paths: the slash ends a folder part; backslash and colon are ordinary.
inline constexpr PathRules kHostPaths{"/"};

// From the last dot to the end, when no separator follows that dot; else empty.
std::string ExtractFileExt(std::string_view path, PathRules rules = kHostPaths);
// Up to and including the last separator; empty if there is none.
std::string ExtractFilePath(std::string_view path, PathRules rules = kHostPaths);
// After the last separator; the whole path if there is none.
std::string ExtractFileName(std::string_view path, PathRules rules = kHostPaths);
// The file name with the text from its last dot replaced by extension, or extension appended.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
// Letters A to Z become a to z; every other character stays as it is.
std::string LowerCaseAscii(std::string_view text);

// The folder part, then prefix, then the file name with its extension replaced by ".png".
std::string ThumbnailPath(std::string_view sourcePicture, std::string_view prefix, PathRules rules = kHostPaths);

}  // namespace velmora::graphics
