// The rows of a source file: read row by row where its layout allows (an uncompressed bitmap,
// a PNG that is not interlaced), without holding the picture; otherwise the picture loaded
// whole, as its kind's class loads it. The engine makes the thumbnails from them, the
// comparison layer its references and the sweep over sizes.
#pragma once

#include <memory>
#include <string>

#include "graphics/core/graphic.h"
#include "graphics/core/row_source.h"
#include "graphics/picture.h"

namespace velmora::thumbnail {

class SourceRows {
 public:
  // Throws the reader's PictureError for a file that cannot be read whole either.
  SourceRows(const std::string& path, graphics::PictureKind kind);

  const graphics::RowSource& Rows() const {
    return stream_ ? *stream_ : static_cast<const graphics::RowSource&>(*loaded_);
  }
  // The picture loaded whole; null while the file is read row by row.
  const graphics::TGraphic* Loaded() const { return loaded_.get(); }
  bool Streamed() const { return stream_ != nullptr; }
  graphics::PictureKind Kind() const { return kind_; }
  // Gives up reading row by row: the whole load then reports any fault of the file first.
  void LoadWhole();

 private:
  std::string path_;
  graphics::PictureKind kind_;
  std::unique_ptr<graphics::RowSource> stream_;
  std::unique_ptr<graphics::TGraphic> loaded_;
};

}  // namespace velmora::thumbnail
