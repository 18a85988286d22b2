// One key for each file a run names, whatever the spelling of its folder, so that two paths
// to one file are known to be one.
#pragma once

#include <string>
#include <unordered_map>

namespace velmora::cli {

// A file's key: its folder's identity (device and inode) and its name, so that two spellings
// of one folder (a symbolic link to it, a bind mount, "d/../d") give one key. A folder that
// cannot be looked at keeps the path's absolute, lexically normal spelling. Each folder is
// looked at once.
class FileKeys {
 public:
  std::string Of(const std::string& path);

 private:
  std::unordered_map<std::string, std::string> folders_;
};

}  // namespace velmora::cli
