/*
 * Holds at most one result, a picture or a stretched thumbnail, tied to the path and file identity
 * it came from. Each Keep call replaces what was held, and a Take call hands the result over only
 * if the path and a fresh stat still match. TakeStretched has to be tried before TakePicture,
 * which empties the memo even when it returns null.
 */
#include "thumbnail/source_memo.h"

#include <sys/stat.h>

#include <utility>

namespace velmora::thumbnail {

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link is identified by its target.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.sizeBytes = static_cast<std::int64_t>(info.st_size);
  identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  identity.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
  identity.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
  return identity;
}

// The read count survives, so FileReads still covers both routines after a Take has emptied the
// memo.
void SourceMemo::Clear() {
  picture_.reset();
  stretched_.reset();
  path_.clear();
  kind_ = graphics::PictureKind::None;
  stretchedSize_ = 0;
}

void SourceMemo::KeepPicture(const std::string& path, const FileIdentity& identity, graphics::PictureKind kind,
                             std::unique_ptr<graphics::TGraphic> picture) {
  Clear();
  path_ = path;
  identity_ = identity;
  kind_ = kind;
  picture_ = std::move(picture);
}

void SourceMemo::KeepStretched(const std::string& path, const FileIdentity& identity, int thumbSize,
                               graphics::TBitmap stretched) {
  Clear();
  path_ = path;
  identity_ = identity;
  stretchedSize_ = thumbSize;
  stretched_ = std::move(stretched);
}

bool SourceMemo::SameFile(const std::string& path) const {
  if (path != path_) return false;
  const std::optional<FileIdentity> now = IdentifyFile(path);
  // A file that has since vanished yields no identity and counts as changed.
  return now && *now == identity_;
}

std::unique_ptr<graphics::TGraphic> SourceMemo::TakePicture(const std::string& path, graphics::PictureKind kind) {
  std::unique_ptr<graphics::TGraphic> picture;
  if (picture_ && kind == kind_ && SameFile(path)) picture = std::move(picture_);
  Clear();
  return picture;
}

std::optional<graphics::TBitmap> SourceMemo::TakeStretched(const std::string& path, int thumbSize) {
  if (!stretched_) return std::nullopt;
  std::optional<graphics::TBitmap> stretched;
  if (thumbSize == stretchedSize_ && SameFile(path)) stretched = std::move(stretched_);
  // A moved-from optional still has a value, so Holds turns false only through this reset.
  Clear();
  return stretched;
}

}  // namespace velmora::thumbnail
