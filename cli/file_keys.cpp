/*
 * Makes a file's key from its folder's identity and its own name. Of asks FolderKey once for each
 * folder spelling and keeps the answer, even an empty one, for the object's life.
 */
#include "cli/file_keys.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace velmora::cli {

namespace {

std::string FolderKey(const std::string& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + "/";
}

// The "path:" prefix keeps these keys apart from FolderKey's, which start with a number.
std::string SpelledKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return "path:" + (error ? std::filesystem::path(path) : absolute).lexically_normal().native();
}

}  // namespace

std::string FileKeys::Of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash stays with the folder, so "/a.png" looks up "/" and not an empty name.
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto known = folders_.find(folder);
  if (known == folders_.end()) known = folders_.emplace(folder, FolderKey(folder)).first;
  return known->second.empty() ? SpelledKey(path) : known->second + name;
}

}  // namespace velmora::cli
