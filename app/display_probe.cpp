#include "display_probe.h"

#include <xcb/xcb.h>

#include <memory>
#include <string_view>

namespace velmora::app {

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

}  // namespace

std::optional<std::string> UnreachableXDisplay(const char* qpaPlatform, const char* display,
                                               const char* waylandDisplay) {
  const bool x11 = Set(qpaPlatform) ? std::string_view(qpaPlatform) == "xcb" : !Set(waylandDisplay);
  if (!x11 || !Set(display)) return std::nullopt;
  // The connection Qt's X11 platform makes first, with the same library, display name and
  // authority file; it is closed again at once. xcb_connect never returns null.
  const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(display, nullptr));
  if (xcb_connection_has_error(connection.get()) == 0) return std::nullopt;
  return std::string(display);
}

}  // namespace velmora::app
