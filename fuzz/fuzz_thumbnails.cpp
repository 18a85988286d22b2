// Fuzz target for the two thumbnail routines end to end: the input's last byte picks the
// picture kind and the thumbnail size, the rest is the file. The routines read with the
// program's own limits, as the window and the tool do.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "graphics/core/picture_error.h"
#include "thumbnail/thumbnail.h"

namespace {

const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    auto path = std::filesystem::temp_directory_path() / ("velmora-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

// What the two routines leave: each result or failure and the bytes of each file written.
std::string RunBoth(const std::string& picture, int thumbSize, velmora::thumbnail::SourceMemo* memo) {
  using Routine = std::string (*)(const std::string&, int, velmora::thumbnail::SaveFailure*, velmora::thumbnail::SourceMemo*);
  std::string outcome;
  for (Routine routine : {Routine{&velmora::thumbnail::MakeThumbScaleImage}, Routine{&velmora::thumbnail::MakeThumbStretchDraw}}) {
    try {
      const std::string written = routine(picture, thumbSize, nullptr, memo);
      outcome += "wrote " + written + "\n";
      if (std::FILE* file = std::fopen(written.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) outcome.append(buffer, got);
        std::fclose(file);
        std::remove(written.c_str());
      }
    } catch (const velmora::graphics::PictureError& e) {
      outcome += std::string("failed ") + e.what() + "\n";
    }
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kExtensions[] = {".bmp", ".png", ".gif", ".jpg", ".JPG", ".jpeg"};
  const std::uint8_t control = data[size - 1];
  const std::string picture = (WorkDir() / ("picture" + std::string(kExtensions[control % 6]))).string();
  const int thumbSize = 50 + (control / 6) % 171;
  if (std::FILE* file = std::fopen(picture.c_str(), "wb")) {
    std::fwrite(data, 1, size - 1, file);
    std::fclose(file);
  }
  // Each routine on its own, then both through one memo as the window and the tool run them:
  // the memo may spare the second read and decode, never change a result, a file or a failure.
  const std::string outcomeAlone = RunBoth(picture, thumbSize, nullptr);
  velmora::thumbnail::SourceMemo memo;
  if (RunBoth(picture, thumbSize, &memo) != outcomeAlone) __builtin_trap();
  return 0;
}
