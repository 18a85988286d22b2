#include "cli/page_link.h"

#include <filesystem>

namespace velmora::cli {

namespace {

std::string PercentEncoded(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    // Unsigned, because a negative char shifted right would index outside kHex. Byte 0xE9 gives 14
    // and 9, hence "%E9".
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                       b == '.' || b == '_' || b == '~' || b == '/';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace

std::string LinkFromPage(const std::string& pagePath, const std::string& path) {
  namespace fs = std::filesystem;
  // Lexically, as the browser resolves the link: a folder reached through a symbolic link
  // keeps the name it was given by.
  const fs::path page = fs::absolute(pagePath).lexically_normal();
  const fs::path target = fs::absolute(path).lexically_normal();
  const fs::path relative = target.lexically_relative(page.parent_path());
  if (relative.empty()) return "file://" + PercentEncoded(target.string());
  return PercentEncoded(relative.string());
}

std::string FileAddress(const std::string& path) {
  return "file://" + PercentEncoded(std::filesystem::absolute(path).lexically_normal().string());
}

}  // namespace velmora::cli
