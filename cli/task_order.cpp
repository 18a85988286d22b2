#include "cli/task_order.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "thumbnail/thumbnail.h"

namespace velmora::cli {

namespace {

// A file's key: its folder's identity (device and inode) and its name, so that two spellings
// of one folder (a symbolic link to it, a bind mount, "d/../d") give one key. A folder that
// cannot be looked at keeps the path's own spelling.
class FileKeys {
 public:
  std::string Of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto known = folders_.find(folder);
    if (known == folders_.end()) known = folders_.emplace(folder, FolderKey(folder)).first;
    return known->second.empty() ? SpelledKey(path) : known->second + name;
  }

 private:
  static std::string FolderKey(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + "/";
  }
  static std::string SpelledKey(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return "path:" + (error ? std::filesystem::path(path) : absolute).lexically_normal().native();
  }

  std::unordered_map<std::string, std::string> folders_;
};

// Who touched one file so far.
struct FileUse {
  std::optional<std::size_t> lastWriter;
  std::vector<std::size_t> readersSinceWriter;
};

void Follow(FileTask& task, std::size_t earlier) {
  if (std::find(task.after.begin(), task.after.end(), earlier) == task.after.end()) task.after.push_back(earlier);
}

}  // namespace

void OrderTasks(std::vector<FileTask>& tasks) {
  std::unordered_map<std::string, FileUse> uses;
  FileKeys keys;
  std::vector<std::string> sourceKeys(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    FileTask& task = tasks[i];
    if (task.failure || thumbnail::ChoosePictureKind(task.source) == graphics::PictureKind::None) continue;
    sourceKeys[i] = keys.Of(task.source);
    const std::string writes[] = {
        keys.Of(thumbnail::ThumbnailFile(task.source, thumbnail::ThumbnailMethod::Smooth)),
        keys.Of(thumbnail::ThumbnailFile(task.source, thumbnail::ThumbnailMethod::Stretched))};

    FileUse& source = uses[sourceKeys[i]];
    if (source.lastWriter) Follow(task, *source.lastWriter);
    for (const std::string& written : writes) {
      const FileUse& use = uses[written];
      if (use.lastWriter) Follow(task, *use.lastWriter);
      for (const std::size_t reader : use.readersSinceWriter) Follow(task, reader);
    }
    // Both names come from the same source name, so the smooth thumbnail alone tells.
    const FileUse& smooth = uses[writes[0]];
    if (smooth.lastWriter && sourceKeys[*smooth.lastWriter] != sourceKeys[i]) {
      task.replacesSource = tasks[*smooth.lastWriter].source;
    }

    uses[sourceKeys[i]].readersSinceWriter.push_back(i);
    for (const std::string& written : writes) {
      FileUse& use = uses[written];
      use.lastWriter = i;
      use.readersSinceWriter.clear();
    }
  }
}

}  // namespace velmora::cli
