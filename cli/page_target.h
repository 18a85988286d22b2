// Where --report may write its page: never over a file the run reads or writes, and never
// over a picture, so that a page path forgotten on the command line (the shell then gives a
// picture in its place) costs a usage error instead of a picture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/file_task.h"

namespace velmora::cli {

// Why the page cannot be written at pagePath, as a usage problem; nothing when it can. The
// page may not be any task's source or thumbnail (compared by folder identity and name, as
// the tasks' own order compares them), nor replace an existing regular file that is a
// picture by its extension (of any picture kind, read here or not) unless it holds a page,
// or by its first bytes. What the name itself is counts: a symbolic link is replaced by
// the page, never written through, so its target is not looked at.
std::optional<std::string> PageTargetProblem(const std::string& pagePath, const std::vector<FileTask>& tasks);

}  // namespace velmora::cli
