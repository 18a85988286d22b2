/*
 * Puts each message on the stream as one prefixed line. Names are quoted first, then Write erases
 * the progress line before anything is printed; Warning counts and goes through Line.
 */
#include "cli/diagnostics.h"

#include <vector>

#include "cli/messages.h"
#include "cli/name_quoting.h"
#include "thumbnail/thumbnail_files.h"

namespace velmora::cli {

void Diagnostics::FileFailed(const std::string& file, const std::string& text) {
  // The routines' messages name the picture or one of its thumbnails.
  const std::vector<std::string> names{file, thumbnail::ThumbnailFile(file, thumbnail::ThumbnailMethod::Smooth),
                                       thumbnail::ThumbnailFile(file, thumbnail::ThumbnailMethod::Stretched)};
  Write(QuoteName(file) + ": " + QuoteNamesIn(text, names));
}

void Diagnostics::Line(const std::string& text) { Write(QuoteNamesIn(text, {})); }

void Diagnostics::Warning(const std::string& text) {
  ++warnings_;
  Line(text);
}

void Diagnostics::Write(const std::string& text) {
  progress_.Erase();
  const std::string line = std::string(msg::kProgram) + ": " + text + "\n";
  // One fwrite for prefix, text and line end, flushed at once so that the message does not wait in
  // a buffer.
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fflush(stream_);
}

}  // namespace velmora::cli
