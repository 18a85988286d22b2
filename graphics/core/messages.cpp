/*
 * Builds printf-style text in two passes, one to measure and one to write.
 */
#include "graphics/core/messages.h"

#include <cstdarg>
#include <cstdio>

namespace velmora::graphics::msg {

std::string Format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The extra byte is the terminator, written over the string's own.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
  va_end(again);
  return text;
}

}  // namespace velmora::graphics::msg
