/*
 * Gives the tests their temporary folders, whole-file reading and writing, and text for case
 * names. A TempDir owns its folder from constructor to destructor, and failures to create a folder
 * or to open a file for reading surface as std::runtime_error.
 */
#include "support/test_support.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmora::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  // mkdtemp overwrites the six X characters in the string's own buffer, so the real folder name is
  // known only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing, since an exception leaving
  // a destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string CaseName(const std::string& text) {
  std::string name;
  for (const char c : text) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Testing name.empty() drops leading separators only; later ones are kept one per byte, so
    // "a--b" becomes "a__b".
    if (letterOrDigit || !name.empty()) name += letterOrDigit ? c : '_';
  }
  return name.empty() ? "Empty" : name;
}

std::string SignedName(long long number) {
  return number < 0 ? "Minus" + std::to_string(-number) : std::to_string(number);
}

std::string PixelFormatName(graphics::TPixelFormat format) {
  using graphics::TPixelFormat;
  switch (format) {
    case TPixelFormat::pfDevice: return "pfDevice";
    case TPixelFormat::pf1bit: return "pf1bit";
    case TPixelFormat::pf4bit: return "pf4bit";
    case TPixelFormat::pf8bit: return "pf8bit";
    case TPixelFormat::pf24bit: return "pf24bit";
    case TPixelFormat::pf32bit: return "pf32bit";
  }
  // Reached by a value that has no case above; 99, for instance, gives "pf99".
  return "pf" + std::to_string(static_cast<int>(format));
}

std::filesystem::path CorporaDir() { return VELMORA_CORPORA; }

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace velmora::test
