// What the first thumbnail routine keeps for the second when both run for the same file, so
// that the picture is read and decoded once: the button, a drop and the tool make both
// thumbnails of one file, one routine after the other.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "graphics/core/bitmap.h"
#include "graphics/picture.h"

namespace velmora::thumbnail {

// What the file system says about a file's content: the same device, inode, size and
// modification and status-change times mean the same bytes. Writing the file changes its
// times, replacing it changes its inode, deleting it makes it unreadable.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t sizeBytes = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0, changedNanoseconds = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at path, or none when it cannot be looked up (it does not exist,
// or is no regular file).
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// Kept by the caller across the two routines of one file (MakeThumbScaleImage first, then
// MakeThumbStretchDraw, both given the same memo). The first routine leaves here what the
// second needs: the loaded picture, or the stretched thumbnail itself when both were made from
// one pass over the picture's rows. The second takes it only when the file is provably the
// one the first routine read (its identity, taken before the first read, is unchanged) and
// otherwise loads the file as it would without a memo; either way the memo is empty
// afterwards. A memo serves one pair of calls; a new pair needs a new or emptied memo.
class SourceMemo {
 public:
  SourceMemo() = default;
  SourceMemo(const SourceMemo&) = delete;
  SourceMemo& operator=(const SourceMemo&) = delete;

  // How many times a routine given this memo read the picture's file: 1 after both routines
  // when the second used what the first kept, 2 when it had to read the file again.
  int FileReads() const { return fileReads_; }
  // Whether the memo holds something for a second routine.
  bool Holds() const { return picture_ != nullptr || stretched_.has_value(); }
  void Clear();

  // For the routines.
  void CountFileRead() { ++fileReads_; }
  // Keeps the picture loaded from path, whose identity was taken before it was read.
  void KeepPicture(const std::string& path, const FileIdentity& identity, graphics::PictureKind kind,
                   std::unique_ptr<graphics::TGraphic> picture);
  // Keeps the stretched thumbnail of size thumbSize, made from the file at path.
  void KeepStretched(const std::string& path, const FileIdentity& identity, int thumbSize, graphics::TBitmap stretched);
  // The kept picture when it was loaded from the same path as that kind and the file's
  // identity is still the one taken before it was read; null otherwise. Empties the memo.
  std::unique_ptr<graphics::TGraphic> TakePicture(const std::string& path, graphics::PictureKind kind);
  // The kept stretched thumbnail under the same conditions, for the same size. Leaves a kept
  // picture in place when it has none.
  std::optional<graphics::TBitmap> TakeStretched(const std::string& path, int thumbSize);

 private:
  bool SameFile(const std::string& path) const;

  std::string path_;
  FileIdentity identity_;
  graphics::PictureKind kind_ = graphics::PictureKind::None;
  std::unique_ptr<graphics::TGraphic> picture_;
  int stretchedSize_ = 0;
  std::optional<graphics::TBitmap> stretched_;
  int fileReads_ = 0;
};

}  // namespace velmora::thumbnail
