/*
 * Walks the tasks in order and remembers, for each file key, the last task that writes it and the
 * tasks that have read it since. From this each task gets the earlier tasks it must wait for. Only
 * smaller indexes are ever added, so the waiting can form no circle.
 */
#include "cli/task_order.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "cli/file_keys.h"
#include "thumbnail/thumbnail.h"

namespace velmora::cli {

namespace {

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
    // Such a task takes no part: it waits for none, and none waits for it.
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
    // The same source given twice rewrites its own thumbnails, which is no collision.
    if (smooth.lastWriter && sourceKeys[*smooth.lastWriter] != sourceKeys[i]) {
      task.replacesSource = tasks[*smooth.lastWriter].source;
    }

    // Recorded only after the checks above, or the task would be made to wait for itself.
    uses[sourceKeys[i]].readersSinceWriter.push_back(i);
    for (const std::string& written : writes) {
      FileUse& use = uses[written];
      use.lastWriter = i;
      // Later writers follow this task, which already follows those readers.
      use.readersSinceWriter.clear();
    }
  }
}

}  // namespace velmora::cli
