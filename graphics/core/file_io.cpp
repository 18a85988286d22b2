#include "graphics/core/file_io.h"

#include "graphics/core/input_file.h"
#include "graphics/core/memory_policy.h"

namespace velmora::graphics {
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  InputFile file(path);
  // The size is a hint only: the file may grow or shrink while it is read.
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(file.Size()));
  AdviseHugePages({bytes.data(), bytes.capacity()});
  bytes.resize(static_cast<std::size_t>(file.Size()));
  std::size_t got = file.Read(bytes.data(), bytes.size());
  bytes.resize(got);
  std::uint8_t more[4096];
  while (std::size_t extra = file.Read(more, sizeof more)) {
    bytes.insert(bytes.end(), more, more + extra);
    if (extra < sizeof more) break;
  }
  return bytes;
}

}  // namespace velmora::graphics
