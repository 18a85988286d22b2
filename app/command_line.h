// What the window program is asked to do by its arguments: open the window, perhaps with a
// picture to compare at once, or print its usage or version and end.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace velmora::app {

struct CommandLine {
  enum class Request { OpenWindow, Help, Version, UsageError };
  Request request = Request::OpenWindow;
  // The picture to compare once the window is shown, as the bytes of its path; a relative
  // path is taken from the working folder, as a file manager's drop would name it.
  std::optional<std::string> picture;
  // For UsageError: what was wrong, without the program's name.
  std::string error;
};

// arguments: argv without the program's name. "--" ends the options, so that a picture
// whose name starts with "-" can be named.
CommandLine ParseCommandLine(std::span<const char* const> arguments, const std::string& workingFolder);

// Whether Qt can have a screen to open the window on: a platform chosen by QT_QPA_PLATFORM
// (which may need none, as "offscreen"), or an X11 or Wayland display named in the
// environment. Each argument is the variable's value, or null when it is not set.
bool HasDisplay(const char* qpaPlatform, const char* display, const char* waylandDisplay);

}  // namespace velmora::app
