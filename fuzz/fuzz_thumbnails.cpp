// Fuzz target for the two thumbnail routines end to end: the input's last byte picks the
// picture kind, the thumbnail size and the mode, the rest is the file. The routines read
// with the program's own limits, as the window and the tool do. In the quick mode a
// picture above a small budget is passed over before the routines see it; in the other,
// every picture goes through them, up to the real pixel budget.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "graphics/core/picture_error.h"
#include "graphics/picture.h"
#include "graphics/picture_header.h"
#include "thumbnail/thumbnail.h"

namespace {

// A folder of this process's own, removed with what is left in it when the process ends.
class WorkDir {
 public:
  WorkDir() : path_(std::filesystem::temp_directory_path() / ("velmora-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~WorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const WorkDir& Dir() {
  static const WorkDir dir;
  return dir;
}

// Whether the picture fits the quick mode's budget by the size its header claims, which is
// what the routines decode at the real budget. A picture whose header cannot be read fails
// at once in the routines.
bool FitsQuickBudget(const std::string& picture) {
  constexpr std::uint64_t kQuickBudget = std::uint64_t{1} << 18;
  const velmora::graphics::PictureKind kind = velmora::thumbnail::ChoosePictureKind(picture);
  if (kind == velmora::graphics::PictureKind::None) return true;  // the routines pass over it at once
  const velmora::graphics::PictureHeader header = velmora::graphics::ReadPictureHeader(picture, kind);
  if (!header.HasSize()) return true;
  return std::uint64_t(std::max(*header.width, 0)) * std::uint64_t(std::max(*header.height, 0)) <= kQuickBudget;
}

// What the two routines leave: each result or failure and the bytes of each file written.
std::string RunBoth(const std::string& picture, int thumbSize, velmora::thumbnail::SourceMemo* memo) {
  using Routine =
      std::string (*)(const std::string&, int, velmora::thumbnail::SaveFailure*, velmora::thumbnail::SourceMemo*);
  std::string outcome;
  for (Routine routine :
       {Routine{&velmora::thumbnail::MakeThumbScaleImage}, Routine{&velmora::thumbnail::MakeThumbStretchDraw}}) {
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
  const std::string name = "picture" + std::string(kExtensions[control % 6]);
  const std::string picture = (Dir().Path() / name).string();
  const int thumbSize = 50 + (control / 6) % 171;
  const bool realLimits = (control & 0x80) != 0;
  if (std::FILE* file = std::fopen(picture.c_str(), "wb")) {
    std::fwrite(data, 1, size - 1, file);
    std::fclose(file);
  }
  if (realLimits || FitsQuickBudget(picture)) {
    // Each routine on its own, then both through one memo as the window and the tool run
    // them: the memo may spare the second read and decode, never change a result, a file or
    // a failure.
    const std::string outcomeAlone = RunBoth(picture, thumbSize, nullptr);
    velmora::thumbnail::SourceMemo memo;
    if (RunBoth(picture, thumbSize, &memo) != outcomeAlone) __builtin_trap();
  }
  std::error_code ignored;
  for (const char* prefix : {"", "thumb_", "thumb1_"}) {
    std::filesystem::path written = Dir().Path() / (prefix + name);
    if (*prefix != '\0') written.replace_extension(".png");
    std::filesystem::remove(written, ignored);
  }
  return 0;
}
