#include "cli/freshness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "graphics/core/file_descriptor.h"
#include "graphics/core/picture_error.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail_files.h"

namespace velmora::cli {

namespace {

// The last 12 bytes of every whole PNG file: IEND's zero length, its type and its CRC.
constexpr std::array<std::uint8_t, 12> kIend{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
constexpr std::array<std::uint8_t, 16> kPngStart{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};

// The folder of a path, for the *at calls, and the name in it.
struct InFolder {
  graphics::FileDescriptor folder;
  std::string name;
};

InFolder OpenFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return InFolder{graphics::FileDescriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), name};
}

// The file under its own name, for reading: a symbolic link (ELOOP), a FIFO or a device is
// not opened as one, and opening never waits.
int OpenThumbnail(const InFolder& place) {
  if (place.folder.Get() < 0) return -1;
  return ::openat(place.folder.Get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool ReadExactly(int fd, std::uint64_t offset, std::uint8_t* into, std::size_t bytes) {
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::pread(fd, into + got, bytes - got, static_cast<off_t>(offset + got));
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

std::uint32_t U32Be(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool Fresh(const std::string& thumbnail, const PictureHeader& source, graphics::ScaledSize wanted) {
  const InFolder place = OpenFolderOf(thumbnail);
  const graphics::FileDescriptor file(OpenThumbnail(place));
  struct stat status {};
  if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const timespec& sourceTime = source.modified;
  if (status.st_mtim.tv_sec != sourceTime.tv_sec || status.st_mtim.tv_nsec != sourceTime.tv_nsec) return false;
  // Stamping the thumbnail set its status change time; a source put in place since (cp -p,
  // rsync -t, a move) keeps its modification time but not its status change time, which no
  // program can set.
  if (Later(source.statusChanged, status.st_ctim)) return false;
  // Signature and IHDR (33 bytes), at least one IDAT chunk (12 bytes and more), IEND.
  const auto size = static_cast<std::uint64_t>(status.st_size);
  std::array<std::uint8_t, 24> start{};
  std::array<std::uint8_t, 12> end{};
  if (size < 33 + 12 + kIend.size() || !ReadExactly(file.Get(), 0, start.data(), start.size()) ||
      !ReadExactly(file.Get(), size - end.size(), end.data(), end.size())) {
    return false;
  }
  if (!std::equal(kPngStart.begin(), kPngStart.end(), start.begin()) || end != kIend) return false;
  return U32Be(&start[16]) == static_cast<std::uint32_t>(wanted.width) &&
         U32Be(&start[20]) == static_cast<std::uint32_t>(wanted.height);
}

}  // namespace

bool ThumbnailsAreFresh(const std::string& source, const PictureHeader& sourceHeader, int thumbSize) {
  if (!sourceHeader.regularFile || !sourceHeader.HasSize()) return false;
  const int width = *sourceHeader.width, height = *sourceHeader.height;
  try {
    return Fresh(thumbnail::ThumbnailFile(source, thumbnail::ThumbnailMethod::Smooth), sourceHeader,
                 thumbnail::SmoothThumbSize(width, height, thumbSize)) &&
           Fresh(thumbnail::ThumbnailFile(source, thumbnail::ThumbnailMethod::Stretched), sourceHeader,
                 thumbnail::StretchedThumbSize(width, height, thumbSize));
  } catch (const graphics::PictureError&) {
    return false;  // a size the routines refuse: they will say so
  }
}

PictureHeader ReadThumbnailHeader(const std::string& thumbnailPath) {
  const InFolder place = OpenFolderOf(thumbnailPath);
  const graphics::FileDescriptor file(OpenThumbnail(place));
  return graphics::ReadPictureHeader(file.Get(), graphics::PictureKind::Png);
}

bool StampThumbnail(const std::string& thumbnailPath, const timespec& sourceModified) {
  const InFolder place = OpenFolderOf(thumbnailPath);
  if (place.folder.Get() < 0) return false;
  const timespec times[2] = {timespec{0, UTIME_OMIT}, sourceModified};
  return ::utimensat(place.folder.Get(), place.name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace velmora::cli
