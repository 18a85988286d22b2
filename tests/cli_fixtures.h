// Pictures and helpers shared by the end-to-end tests of velmora-thumbs. Header-only:
// included by the tests/cli_*_test.cpp files alone.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "support/test_support.h"
#include "support/tool_runner.h"

namespace velmora::test::cli {

// A 24-bit bitmap whose every pixel differs from its neighbours, varied by seed.
inline std::vector<std::uint8_t> BusyBmp(int width, int height, std::uint32_t seed = 1) {
  return BmpBuilder(width, height, 24)
      .Pixels([seed](int x, int y) {
        const std::uint32_t v = (static_cast<std::uint32_t>(x) * 2654435761u) ^
                                (static_cast<std::uint32_t>(y) * 40503u) ^ (seed * 2246822519u);
        return (v ^ (v >> 13)) & 0xFFFFFFu;
      })
      .Build();
}

// What one file prints without options: its two thumbnails' paths.
inline std::string PathsOf(const std::string& source) {
  const std::size_t slash = source.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : source.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  name = name.substr(0, name.rfind('.')) + ".png";
  return folder + "thumb_" + name + "\n" + folder + "thumb1_" + name + "\n";
}

inline std::string PathsOf(const std::vector<std::string>& sources) {
  std::string all;
  for (const std::string& source : sources) all += PathsOf(source);
  return all;
}

// The file's identity: a thumbnail is written to a new file and renamed over the old one,
// so an unchanged inode means the thumbnail was not written again.
inline ino_t Inode(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

inline bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace velmora::test::cli
