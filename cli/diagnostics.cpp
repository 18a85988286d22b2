#include "cli/diagnostics.h"

#include "cli/messages.h"

namespace velmora::cli {

void Diagnostics::FileFailed(const std::string& file, const std::string& text) { Line(file + ": " + text); }

void Diagnostics::Line(const std::string& text) {
  progress_.Erase();
  const std::string line = std::string(msg::kProgram) + ": " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fflush(stream_);
}

}  // namespace velmora::cli
