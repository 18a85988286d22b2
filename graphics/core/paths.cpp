/*
 * Splits paths by text search alone, and ThumbnailPath joins the pieces again around a prefix. The
 * separators passed in decide where the folder part ends.
 */
#include "graphics/core/paths.h"

namespace velmora::graphics {
namespace {

// Index of the last separator, or npos.
std::size_t LastSeparator(std::string_view path, PathRules rules) { return path.find_last_of(rules.separators); }

}  // namespace

std::string ExtractFileExt(std::string_view path, PathRules rules) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::size_t separator = LastSeparator(path, rules);
  // A dot before the last separator belongs to a folder: "a.b/c" has no extension, while "a/.b"
  // gives ".b".
  if (separator != std::string_view::npos && separator > dot) return {};
  return std::string(path.substr(dot));
}

std::string ExtractFilePath(std::string_view path, PathRules rules) {
  const std::size_t separator = LastSeparator(path, rules);
  // The separator stays with the folder, so this result followed by ExtractFileName's is the whole
  // path again.
  return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

std::string ExtractFileName(std::string_view path, PathRules rules) {
  const std::size_t separator = LastSeparator(path, rules);
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// Knows no separators, so the folder must be cut off first: "a.b/c" with ".png" would become
// "a.png".
std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
  const std::size_t dot = fileName.rfind('.');
  std::string result(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
  result += extension;
  return result;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    // Only ASCII capitals change, whatever the locale, so the bytes of a multi-byte UTF-8
    // character survive.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// Kept on purpose: docs/behaviour.md#thumbnail-names
std::string ThumbnailPath(std::string_view sourcePicture, std::string_view prefix, PathRules rules) {
  std::string path = ExtractFilePath(sourcePicture, rules);
  path += prefix;
  path += ChangeFileExt(ExtractFileName(sourcePicture, rules), ".png");
  return path;
}

}  // namespace velmora::graphics
