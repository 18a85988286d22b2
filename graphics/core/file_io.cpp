#include "graphics/core/file_io.h"

namespace velmora::graphics {

FileBytes ReadWholeFile(const std::string& path, const ReadLimits& limits, FileStartCheck checkStart) {
  InputFile file(path, limits);
  // The start is read into a small buffer of its own: a huge file with the wrong signature
  // is refused before anything the size of the file is allocated.
  FileBytes start(kFileStartBytes);
  start.resize(file.Read(start.data(), start.size()));
  if (checkStart) checkStart(start, limits);
  if (start.size() < kFileStartBytes) return start;
  FileBytes bytes(start.begin(), start.end());
  file.ReadRest(bytes);
  return bytes;
}

}  // namespace velmora::graphics
