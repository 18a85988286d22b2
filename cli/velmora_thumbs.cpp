// velmora-thumbs: what the window's button does, for files and folders named on the
// command line.
#include <cstdio>
#include <exception>
#include <new>
#include <span>

#include "cli/messages.h"
#include "cli/thumbs_tool.h"
#include "velmora/version.h"

int main(int argc, char** argv) {
  namespace msg = velmora::cli::msg;
  try {
    return velmora::cli::RunThumbsTool(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)),
                                       velmora::kVersion);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: %s\n", msg::kProgram, msg::kOutOfMemoryRun);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", msg::kProgram, e.what());
  }
  return 1;
}
