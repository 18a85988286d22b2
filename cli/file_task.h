// One file of a run, as the operands and folders gave it, before any work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct FileTask {
  // As printed: the operand as given, or a folder operand's path, "/" and the names below it.
  std::string source;
  // A failure known before any work (a folder that cannot be read, an operand that is
  // neither a regular file nor a folder): printed in this task's place.
  std::optional<std::string> failure;
  // Earlier tasks that read or write a file this one writes, or write the file it reads:
  // this task starts only after they have finished, so the order of the operands decides
  // what the files hold in the end, as with one job.
  std::vector<std::size_t> after;
  // The source of an earlier task that makes the same thumbnails; empty when none.
  std::string replacesSource;
  // The file's size when the operands were scanned (0 when unknown): the progress line
  // counts the work done in bytes, so one large picture does not swing its estimate.
  std::uint64_t bytes = 0;
};

}  // namespace velmora::cli
