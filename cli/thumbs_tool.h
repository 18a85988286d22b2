// velmora-thumbs from its arguments to its exit status.
#pragma once

#include <span>

namespace velmora::cli {

// 0 when every file succeeded, 1 when any failed or standard output could not be written,
// 2 for a usage error. version is what --version prints after the program's name.
int RunThumbsTool(std::span<const char* const> arguments, const char* version);

}  // namespace velmora::cli
