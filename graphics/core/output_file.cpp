/*
 * Hands all the bytes to one ReplacingFile; an exception from Append means Commit never runs.
 */
#include "graphics/core/output_file.h"

#include "graphics/core/replacing_file.h"

namespace velmora::graphics {

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
  ReplacingFile file(path);
  file.Append(bytes);
  file.Commit();
}

}  // namespace velmora::graphics
