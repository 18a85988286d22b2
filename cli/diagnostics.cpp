#include "cli/diagnostics.h"

#include <vector>

#include "cli/messages.h"
#include "cli/name_quoting.h"
#include "graphics/core/paths.h"

namespace velmora::cli {

void Diagnostics::FileFailed(const std::string& file, const std::string& text) {
  // The routines' messages name the picture or one of its thumbnails.
  const std::vector<std::string> names{file, graphics::ThumbnailPath(file, "thumb_"),
                                       graphics::ThumbnailPath(file, "thumb1_")};
  Write(QuoteName(file) + ": " + QuoteNamesIn(text, names));
}

void Diagnostics::Line(const std::string& text) { Write(QuoteNamesIn(text, {})); }

void Diagnostics::Write(const std::string& text) {
  progress_.Erase();
  const std::string line = std::string(msg::kProgram) + ": " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fflush(stream_);
}

}  // namespace velmora::cli
