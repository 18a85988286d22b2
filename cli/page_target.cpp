#include "cli/page_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "cli/file_keys.h"
#include "cli/messages.h"
#include "cli/name_quoting.h"
#include "cli/operand_scanner.h"
#include "graphics/core/file_descriptor.h"
#include "graphics/core/messages.h"
#include "thumbnail/thumbnail.h"

namespace velmora::cli {

namespace {

using graphics::msg::Format;

// The first bytes of the file at the name itself (not through a link, not a FIFO or a
// device); empty when it is no regular file or cannot be read.
std::string FirstBytes(const std::string& path) {
  const graphics::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  std::array<char, 8> bytes{};
  const ssize_t got = ::pread(file.Get(), bytes.data(), bytes.size(), 0);
  return got > 0 ? std::string(bytes.data(), static_cast<std::size_t>(got)) : std::string();
}

bool StartsWith(const std::string& bytes, std::string_view prefix) { return bytes.starts_with(prefix); }

// A signature of the picture kinds read here, and of the other common ones.
bool PictureSignature(const std::string& bytes) {
  return StartsWith(bytes, "\x89PNG") || StartsWith(bytes, "GIF8") || StartsWith(bytes, "\xFF\xD8\xFF") ||
         StartsWith(bytes, "BM") || StartsWith(bytes, "II*") || StartsWith(bytes, std::string_view("MM\0*", 4));
}

bool IsPicture(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const std::string first = FirstBytes(path);
  if (PictureSignature(first)) return true;
  // An earlier page under a picture's name is a page: it begins with its markup.
  const std::size_t slash = path.rfind('/');
  return IsPictureName(slash == std::string::npos ? path : path.substr(slash + 1)) && !StartsWith(first, "<");
}

}  // namespace

std::optional<std::string> PageTargetProblem(const std::string& pagePath, const std::vector<FileTask>& tasks) {
  FileKeys keys;
  const std::string page = keys.Of(pagePath);
  for (const FileTask& task : tasks) {
    bool touched = keys.Of(task.source) == page;
    if (!touched && !task.failure && thumbnail::ChoosePictureKind(task.source) != graphics::PictureKind::None) {
      for (const auto method : {thumbnail::ThumbnailMethod::Smooth, thumbnail::ThumbnailMethod::Stretched}) {
        touched = touched || keys.Of(thumbnail::ThumbnailFile(task.source, method)) == page;
      }
    }
    if (touched) return Format(msg::kReportOverRunFile, QuoteName(pagePath).c_str());
  }
  if (IsPicture(pagePath)) return Format(msg::kReportOverPicture, QuoteName(pagePath).c_str());
  return std::nullopt;
}

}  // namespace velmora::cli
