#include "comparison_files.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <thread>

#include "compare_texts.h"
#include "graphics/core/limits.h"
#include "graphics/core/picture_error.h"
#include "graphics/picture_header.h"
#include "graphics/png/png_image.h"
#include "image.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail.h"

namespace velmora::app {

namespace {

constexpr int kLargestSide = thumbnail::kMaxThumbSize;

// The state of a file without opening it: the file itself (device and inode), its size and
// its time to the nanosecond, so that a file rewritten within a millisecond or replaced by
// another of the same size and date is told apart.
QStringList FileState(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return {path, QStringLiteral("missing")};
  return {path, QString::number(status.st_dev) + u':' + QString::number(status.st_ino), QString::number(status.st_size),
          QString::number(status.st_mtim.tv_sec) + u'.' + QString::number(status.st_mtim.tv_nsec)};
}

// A thumbnail file's sides from its header, refused above the largest thumbnail.
void CheckThumbnailSides(const std::string& path) {
  const graphics::PictureHeader header = graphics::ReadPictureHeader(path, graphics::PictureKind::Png);
  if (!header.HasSize() || (*header.width <= kLargestSide && *header.height <= kLargestSide)) return;
  throw graphics::PictureError(QString::fromUtf8(text::kThumbnailTooLarge)
                                   .arg(QFileInfo(QFile::decodeName(path.c_str())).fileName())
                                   .arg(*header.width)
                                   .arg(*header.height)
                                   .arg(kLargestSide)
                                   .toStdString());
}

// The thumbnail as the views show it. The header is checked first; the reader's own pixel
// limit holds should the file change in between.
QImage ReadThumbnail(const std::string& path) {
  CheckThumbnailSides(path);
  graphics::ReadLimits limits;
  limits.maxPixels = std::uint64_t{kLargestSide} * kLargestSide;
  limits.maxFileBytes = graphics::FileBytesFor(limits.maxPixels);
  graphics::TPngImage png;
  png.SetReadLimits(limits);
  png.LoadFromFile(path);
  return ToQImage(png);
}

}  // namespace

ComparisonFiles ReadComparisonFiles(const Comparison& comparison) {
  ComparisonFiles files;
  const std::string source = QFile::encodeName(comparison.sourcePicture).toStdString();
  const graphics::PictureHeader header = graphics::ReadPictureHeader(source, thumbnail::ChoosePictureKind(source));
  if (header.HasSize()) files.sourceSize = QSize(*header.width, *header.height);

  QStringList key{QString::number(comparison.thumbSize)};
  for (const QString& path : {comparison.sourcePicture, QFile::decodeName(comparison.smoothPath.c_str()),
                              QFile::decodeName(comparison.stretchedPath.c_str())}) {
    key << FileState(path);
  }
  files.key = key.join(u'\n');

  try {
    files.stretched = ReadThumbnail(comparison.stretchedPath);
    files.smooth = ReadThumbnail(comparison.smoothPath);
  } catch (const std::exception& error) {
    files.stretched = files.smooth = QImage();
    files.error = QString::fromUtf8(error.what());
  }
  files.stretchedBytes = QFileInfo(QFile::decodeName(comparison.stretchedPath.c_str())).size();
  files.smoothBytes = QFileInfo(QFile::decodeName(comparison.smoothPath.c_str())).size();
  return files;
}

compare::QualityReport MeasureComparisonThumbnails(const std::string& sourcePath, const std::string& smoothPath,
                                                   const std::string& stretchedPath) {
  CheckThumbnailSides(smoothPath);
  CheckThumbnailSides(stretchedPath);
  return compare::MeasureThumbnails(sourcePath, smoothPath, stretchedPath,
                                    static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace velmora::app
