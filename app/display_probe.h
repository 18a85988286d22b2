// Whether the X display the window would open on answers, asked before Qt starts: Qt's
// platform plugin aborts the program, with a page of advice to reinstall it, when the display
// named in DISPLAY does not answer.
#pragma once

#include <optional>
#include <string>

namespace velmora::app {

// The display that was named but could not be opened, when Qt would take the X11 platform
// (QT_QPA_PLATFORM unset and no Wayland display named, or "xcb"); nothing when it answers,
// or when another platform or no display at all is in question (HasDisplay says so). Each
// argument is the variable's value, or null when it is not set.
std::optional<std::string> UnreachableXDisplay(const char* qpaPlatform, const char* display,
                                               const char* waylandDisplay);

}  // namespace velmora::app
