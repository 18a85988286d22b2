// Which tasks of a run touch the same files, so that running them at once cannot change
// what a one-job run would leave behind.
#pragma once

#include <vector>

#include "cli/file_task.h"

namespace velmora::cli {

// Fills each task's `after` and `replacesSource`. Files are compared by their folder's
// identity (device and inode) and their name: "./a.png" and "a.png" are one file, and so are
// two paths through a symbolic link to a folder or a bind mount of it. A file whose folder
// cannot be looked at is compared by its absolute, lexically normal path. A task depends on the last earlier task that
// writes a file it reads or writes, and on the earlier tasks since then that read a file it writes.
void OrderTasks(std::vector<FileTask>& tasks);

}  // namespace velmora::cli
