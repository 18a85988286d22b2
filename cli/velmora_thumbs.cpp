// velmora-thumbs: what the window's button does, for files named on the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "graphics/core/messages.h"
#include "thumbnail/thumbnail.h"
#include "velmora/version.h"

namespace {

constexpr int kMinSize = 50;
constexpr int kMaxSize = 220;
constexpr int kDefaultSize = 200;

constexpr char kUsage[] =
    "Usage: velmora-thumbs [--size N] FILE...\n"
    "\n"
    "Makes the two thumbnails of each picture (.jpg, .png, .gif or .bmp) and writes them\n"
    "beside it: thumb_<name>.png, resampled by averaging blocks of pixels, and\n"
    "thumb1_<name>.png, stretched by picking pixels. Prints each written path.\n"
    "\n"
    "  --size N   the length of the thumbnails' longer side, 50 to 220 (default 200)\n"
    "  --help     shows this text\n"
    "  --version  prints the version\n"
    "\n"
    "Exit status: 0 when every file succeeded, 1 when any failed, 2 for a usage error.\n";

int UsageError(const char* problem) {
  std::fprintf(stderr, "velmora-thumbs: %s\n%s", problem, kUsage);
  return 2;
}

bool ParseSize(const char* text, int& size) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < kMinSize || value > kMaxSize) return false;
  size = static_cast<int>(value);
  return true;
}

// Both routines in the button's order; the first failure ends the file.
void MakeBoth(const std::string& file, int size) {
  namespace msg = velmora::graphics::msg;
  // The memo lets the second routine use the picture the first read, while the file is unchanged.
  velmora::thumbnail::SourceMemo memo;
  using Routine = std::string (*)(const std::string&, int, velmora::thumbnail::SaveFailure*, velmora::thumbnail::SourceMemo*);
  for (Routine routine : {Routine{&velmora::thumbnail::MakeThumbScaleImage}, Routine{&velmora::thumbnail::MakeThumbStretchDraw}}) {
    const std::string written = routine(file, size, nullptr, &memo);
    // The window fails on an empty path when it loads it back; so does the tool.
    if (written.empty()) throw std::runtime_error(msg::Format(msg::kUnknownExtension, ""));
    std::printf("%s\n", written.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  int size = kDefaultSize;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!optionsEnded && std::strcmp(arg, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!optionsEnded && std::strcmp(arg, "--version") == 0) {
      std::printf("velmora-thumbs %s\n", velmora::kVersion);
      return 0;
    }
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (!optionsEnded && std::strcmp(arg, "--size") == 0) {
      if (!ParseSize(i + 1 < argc ? argv[++i] : nullptr, size)) return UsageError("--size takes a number from 50 to 220");
    } else if (!optionsEnded && std::strncmp(arg, "--size=", 7) == 0) {
      if (!ParseSize(arg + 7, size)) return UsageError("--size takes a number from 50 to 220");
    } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
      return UsageError((std::string("unknown option ") + arg).c_str());
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty()) return UsageError("no picture file given");

  int status = 0;
  for (const std::string& file : files) {
    try {
      MakeBoth(file, size);
    } catch (const std::exception& e) {
      std::fflush(stdout);
      std::fprintf(stderr, "velmora-thumbs: %s: %s\n", file.c_str(), e.what());
      status = 1;
    }
  }
  return status;
}
