// Fuzz target for the thumbnail engine end to end: the input's last byte picks the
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

// A thumbnail file's bytes, removed once read.
std::string TakeFile(const std::string& written) {
  std::string bytes;
  if (std::FILE* file = std::fopen(written.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
    std::fclose(file);
    std::remove(written.c_str());
  }
  return bytes;
}

// What the two named routines leave, one after the other as the window runs them: each result
// or failure and the bytes of each file written. The first failure ends the pair.
std::string RunRoutines(const std::string& picture, int thumbSize) {
  using Routine = std::string (*)(const std::string&, int);
  std::string outcome;
  for (Routine routine :
       {Routine{&velmora::thumbnail::MakeThumbScaleImage}, Routine{&velmora::thumbnail::MakeThumbStretchDraw}}) {
    try {
      const std::string written = routine(picture, thumbSize);
      outcome += "wrote " + written + "\n" + TakeFile(written);
      if (written.empty()) break;
    } catch (const velmora::graphics::PictureError& e) {
      outcome += std::string("failed ") + e.what() + "\n";
      break;
    }
  }
  return outcome;
}

// The same through the one engine call, in the same words.
std::string RunEngine(const std::string& picture, int thumbSize) {
  using velmora::thumbnail::ThumbnailFailure;
  const velmora::thumbnail::ThumbnailPair pair = velmora::thumbnail::MakeBothThumbnails(picture, thumbSize);
  std::string outcome;
  for (const velmora::thumbnail::ThumbnailResult* result : {&pair.smooth, &pair.stretched}) {
    if (!result->Attempted()) break;
    if (result->failure && result->failure->kind == ThumbnailFailure::Kind::Unreadable) {
      outcome += "failed " + result->failure->message + "\n";
      break;
    }
    outcome += "wrote " + result->written + "\n" + TakeFile(result->written);
    if (result->failure) break;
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
    // Each routine on its own, then both from one decode as the window and the tool make
    // them: one decode may spare the second read, never change a result, a file or a failure.
    const std::string outcomeAlone = RunRoutines(picture, thumbSize);
    if (RunEngine(picture, thumbSize) != outcomeAlone) __builtin_trap();
  }
  std::error_code ignored;
  std::filesystem::remove(picture, ignored);
  for (const auto method :
       {velmora::thumbnail::ThumbnailMethod::Smooth, velmora::thumbnail::ThumbnailMethod::Stretched}) {
    std::filesystem::remove(velmora::thumbnail::ThumbnailFile(picture, method), ignored);
  }
  return 0;
}
