/*
 * Reads the arguments in one pass from left to right. The first request for help or the version,
 * or the first mistake, ends the pass and decides the result alone. Otherwise the single picture,
 * if any, is made absolute after the loop.
 */
#include "command_line.h"

#include <cstdio>
#include <string_view>

#include "start_up_texts.h"

namespace velmora::app {
namespace {

std::string Format(const char* pattern, const std::string& a, const std::string& b = {}) {
  const int length = std::snprintf(nullptr, 0, pattern, a.c_str(), b.c_str());
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  // The first call only measured; the terminating null lands on the string's own, hence size() +
  // 1. A pattern with one %s ignores b.
  std::snprintf(text.data(), text.size() + 1, pattern, a.c_str(), b.c_str());
  return text;
}

// Starts afresh, so a picture already read is dropped: "a.png --help" yields Help without a
// picture.
CommandLine Only(CommandLine::Request request) {
  CommandLine line;
  line.request = request;
  return line;
}

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments, const std::string& workingFolder) {
  CommandLine line;
  bool options = true;
  for (const char* argument : arguments) {
    const std::string_view text(argument);
    if (options && text == "--") {
      options = false;
    } else if (options && text == "--help") {
      return Only(CommandLine::Request::Help);
    } else if (options && text == "--version") {
      return Only(CommandLine::Request::Version);
    } else if (options && text.size() > 1 && text.front() == '-') {
      // A lone "-" is too short to get here and counts as a picture.
      CommandLine error = Only(CommandLine::Request::UsageError);
      error.error = Format(text::kUnknownOption, std::string(text));
      return error;
    } else if (line.picture) {
      CommandLine error = Only(CommandLine::Request::UsageError);
      error.error = Format(text::kOnePictureOnly, *line.picture, std::string(text));
      return error;
    } else {
      line.picture = std::string(text);
    }
  }
  // An empty argument stays empty instead of turning into the folder's path.
  if (line.picture && !line.picture->empty() && line.picture->front() != '/') {
    line.picture = workingFolder + (workingFolder.ends_with('/') ? "" : "/") + *line.picture;
  }
  return line;
}

bool HasDisplay(const char* qpaPlatform, const char* display, const char* waylandDisplay) {
  return Set(qpaPlatform) || Set(display) || Set(waylandDisplay);
}

}  // namespace velmora::app
