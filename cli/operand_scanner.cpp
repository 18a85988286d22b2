#include "cli/operand_scanner.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/messages.h"
#include "graphics/core/messages.h"
#include "thumbnail/thumbnail.h"

namespace velmora::cli {

namespace {

namespace fs = std::filesystem;
using graphics::msg::Format;

class Scanner {
 public:
  Scanner(bool recursive, std::vector<FileTask>& tasks) : recursive_(recursive), tasks_(tasks) {}

  void Operand(const std::string& operand) {
    struct stat status {};
    if (::stat(operand.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) return Folder(operand);
      if (!S_ISREG(status.st_mode)) return Failed(operand, msg::kNotRegularFile);
    }
    tasks_.push_back(FileTask{operand, std::nullopt, {}, {}});
  }

 private:
  struct Entry {
    std::string name;
    bool folder = false;
  };

  void Failed(const std::string& path, std::string text) { tasks_.push_back(FileTask{path, std::move(text), {}, {}}); }

  void Folder(const std::string& folder) {
    std::error_code error;
    std::vector<Entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::string name = it->path().filename().native();
      std::error_code statusError;
      // A link to a folder counts as neither a folder (not followed) nor a file.
      if (it->is_symlink(statusError) && it->is_directory(statusError)) continue;
      if (it->is_directory(statusError)) {
        if (recursive_) entries.push_back(Entry{std::move(name), true});
      } else if (it->is_regular_file(statusError) && !IsOwnThumbnailName(name) &&
                 thumbnail::ChoosePictureKind(name) != graphics::PictureKind::None) {
        entries.push_back(Entry{std::move(name), false});
      }
    }
    if (error) return Failed(folder, Format(msg::kCannotReadFolder, error.message().c_str()));
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const Entry& entry : entries) {
      if (entry.folder) {
        Folder(prefix + entry.name);
      } else {
        tasks_.push_back(FileTask{prefix + entry.name, std::nullopt, {}, {}});
      }
    }
  }

  bool recursive_;
  std::vector<FileTask>& tasks_;
};

}  // namespace

bool IsOwnThumbnailName(std::string_view fileName) { return thumbnail::IsThumbnailFileName(fileName); }

std::vector<FileTask> ScanOperands(const std::vector<std::string>& operands, bool recursive) {
  std::vector<FileTask> tasks;
  Scanner scanner(recursive, tasks);
  for (const std::string& operand : operands) scanner.Operand(operand);
  return tasks;
}

}  // namespace velmora::cli
