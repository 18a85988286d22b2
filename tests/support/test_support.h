// Shared helpers for the tests: temporary folders, file bytes, corpora paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/core/pixel_format.h"

namespace velmora::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A parameterised case's name from any text: letters and digits stay, every other byte
// becomes "_" ("/p/a.JPG" -> "p_a_JPG"); leading ones are dropped, and nothing left is "Empty".
std::string CaseName(const std::string& text);
// A whole number in a case name: "12", or "Minus12" below zero.
std::string SignedName(long long number);
// "pf24bit", "pfDevice", ...: a pixel format as a case name.
std::string PixelFormatName(graphics::TPixelFormat format);

std::filesystem::path CorporaDir();  // tests/data: the third-party test pictures
std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::test
