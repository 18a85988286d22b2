// What the comparison window shows of a comparison's files, read off the interface thread: a
// file's open can wait (a FIFO put in a picture's place, a slow network folder), and a
// thumbnail file swapped for a large picture would take seconds and gigabytes to decode.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <string>

#include "compare/thumbnail_quality.h"
#include "comparison.h"

namespace velmora::app {

struct ComparisonFiles {
  QSize sourceSize;  // from the source's header; invalid when it cannot be read
  // The comparison's paths, size, and its files' sizes and times: two reads with the same
  // key saw the same files.
  QString key;
  QImage stretched, smooth;  // null when the thumbnails could not be read
  qint64 stretchedBytes = -1, smoothBytes = -1;
  QString error;  // why the thumbnails could not be read
};

// Reads everything the window shows of a comparison. Every file is opened without waiting
// and only a regular file is read, as the routines read their sources; a thumbnail file
// with a side above the largest thumbnail size is refused without being decoded. Touches no
// widget: runs off the interface thread.
ComparisonFiles ReadComparisonFiles(const Comparison& comparison);

// The quality figures of a comparison, by the same rules: a thumbnail file above the
// largest thumbnail size is refused (PictureError) before anything is decoded.
compare::QualityReport MeasureComparisonThumbnails(const std::string& sourcePath, const std::string& smoothPath,
                                                   const std::string& stretchedPath);

}  // namespace velmora::app
