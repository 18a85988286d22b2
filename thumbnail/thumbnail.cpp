#include "thumbnail/thumbnail.h"

#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "graphics/bmp/bmp_row_source.h"
#include "graphics/core/file_write_error.h"
#include "graphics/core/messages.h"
#include "graphics/core/paths.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/row_feed.h"
#include "graphics/draw/smooth_sink.h"
#include "graphics/draw/stretch_sink.h"
#include "graphics/png/png_image.h"
#include "graphics/png/png_row_source.h"
#include "thumbnail/source_rows.h"
#include "thumbnail/thumb_size.h"

namespace velmora::thumbnail {

using graphics::PictureError;
using graphics::PictureKind;
using graphics::RowShape;
using graphics::ScaledSize;
using graphics::TBitmap;
namespace msg = graphics::msg;

namespace {

// A thumbnail size worked out from the picture's size. A size that fails on a file read row by
// row fails after loading it whole: loading reports a fault of the file before the size's, as
// each routine loads the picture before it sizes the thumbnail.
template <typename Sizing>
auto SizeFor(SourceRows& source, int thumbSize, Sizing sizing) {
  try {
    const RowShape shape = source.Rows().Shape();
    return sizing(shape.width, shape.height, thumbSize);
  } catch (const PictureError&) {
    if (!source.Streamed()) throw;
    source.LoadWhole();
    const RowShape shape = source.Rows().Shape();
    return sizing(shape.width, shape.height, thumbSize);
  }
}

// Kept on purpose: docs/behaviour.md#unknown-extension-box
// Writes a thumbnail through a new PNG picture. A save that fails is a result, not an
// exception: the one failure the routines absorb.
ThumbnailResult Save(const TBitmap& thumb, const std::string& path) {
  ThumbnailResult result;
  const auto png = std::make_unique<graphics::TPngImage>();
  png->Assign(thumb);
  try {
    png->SaveToFile(path);
    result.written = path;
  } catch (const graphics::FileWriteError& e) {
    result.failure = ThumbnailFailure{ThumbnailFailure::Kind::NotWritten, path, e.Reason(), e.what()};
  } catch (const std::exception& e) {
    result.failure = ThumbnailFailure{ThumbnailFailure::Kind::NotWritten, path, e.what(), e.what()};
  }
  return result;
}

struct Wanted {
  bool smooth = false;
  bool stretched = false;
};

class PairMaker {
 public:
  PairMaker(const std::string& source, int thumbSize, const ThumbnailWritten& written, const MoreConsumers& more)
      : source_(source), thumbSize_(thumbSize), written_(written), more_(more) {}

  ThumbnailPair Make(Wanted wanted) {
    stage_ = wanted.smooth ? ThumbnailMethod::Smooth : ThumbnailMethod::Stretched;
    const PictureKind kind = ChoosePictureKind(source_);
    if (kind == PictureKind::None) {
      std::string extension = graphics::ExtractFileExt(source_);
      if (!extension.empty()) extension.erase(0, 1);
      Fail(ThumbnailFailure{
          ThumbnailFailure::Kind::NotAPicture, source_, {}, msg::Format(msg::kUnknownExtension, extension.c_str())});
      return pair_;
    }
    // Running out of memory ends the thumbnail with a sentence the user can read; every object
    // is released by then.
    try {
      MakeFrom(kind, wanted);
    } catch (const PictureError& e) {
      Fail(ThumbnailFailure{ThumbnailFailure::Kind::Unreadable, source_, {}, e.what()});
    } catch (const std::bad_alloc&) {
      Fail(ThumbnailFailure{
          ThumbnailFailure::Kind::Unreadable, source_, {}, msg::Format(msg::kOutOfMemory, source_.c_str())});
    }
    return pair_;
  }

 private:
  ThumbnailResult& ResultOf(ThumbnailMethod method) {
    return method == ThumbnailMethod::Smooth ? pair_.smooth : pair_.stretched;
  }
  void Fail(ThumbnailFailure failure) {
    ResultOf(stage_).failure = std::move(failure);
    Tell(stage_);
  }
  bool Tell(ThumbnailMethod method) { return !written_ || written_(method, ResultOf(method)); }

  // One pass over the picture's rows makes every wanted thumbnail whose size is good; the files
  // are then written in order. A failure belongs to the thumbnail being made when it happens:
  // reading and decoding belong to the first.
  void MakeFrom(PictureKind kind, Wanted wanted) {
    SourceRows source(source_, kind);
    std::optional<graphics::SmoothSink> smooth;
    if (wanted.smooth) {
      SizeFor(source, thumbSize_, SmoothThumbSize);
      const RowShape shape = source.Rows().Shape();
      smooth.emplace(shape, SmoothScaleFactor(shape.width, shape.height, thumbSize_), TBitmap());
    }
    // The stretched thumbnail's size fails after the smooth thumbnail is written.
    std::optional<std::string> stretchedSizeFault;
    std::unique_ptr<graphics::StretchSink> stretched;
    if (wanted.stretched) {
      try {
        const ScaledSize size =
            wanted.smooth ? StretchedThumbSize(source.Rows().Shape().width, source.Rows().Shape().height, thumbSize_)
                          : SizeFor(source, thumbSize_, StretchedThumbSize);
        TBitmap thumb;  // pfDevice: white once it has pixels
        thumb.SetSize(size.width, size.height);
        stretched =
            graphics::StretchSink::For(source.Rows().PlanStretch(graphics::TRect{0, 0, size.width, size.height}),
                                       source.Rows().Shape(), std::move(thumb));
      } catch (const PictureError& e) {
        if (!wanted.smooth) throw;
        stretchedSizeFault = e.what();
      }
    }

    graphics::RowFeed feed(source.Rows().Shape());
    if (smooth) feed.Add(*smooth);
    if (stretched) feed.Add(*stretched);
    if (more_) more_(feed.Shape(), source.Rows(), FlatteningsOf(source), feed);
    // A picture with nothing to draw is not decoded.
    if (feed.LastWantedRow() >= 0) source.Rows().FeedRows(feed);

    if (smooth) {
      pair_.smooth = Save(smooth->TakeThumbnail(), ThumbnailFile(source_, ThumbnailMethod::Smooth));
      if (!Tell(ThumbnailMethod::Smooth) || pair_.smooth.failure || !wanted.stretched) return;
    }
    stage_ = ThumbnailMethod::Stretched;
    if (stretchedSizeFault) throw PictureError(*stretchedSizeFault);
    pair_.stretched = Save(stretched->TakeDrawing(), ThumbnailFile(source_, ThumbnailMethod::Stretched));
    Tell(ThumbnailMethod::Stretched);
  }

  const std::string& source_;
  int thumbSize_;
  const ThumbnailWritten& written_;
  const MoreConsumers& more_;
  ThumbnailMethod stage_ = ThumbnailMethod::Smooth;
  ThumbnailPair pair_;
};

// The named routines' old faces: an empty path for an extension of no kind or a failed save.
std::string PathOrThrow(const ThumbnailResult& result) {
  if (result.failure && result.failure->kind == ThumbnailFailure::Kind::Unreadable) {
    throw PictureError(result.failure->message);
  }
  return result.written;
}

}  // namespace

// Kept on purpose: docs/behaviour.md#exact-extensions
PictureKind ChoosePictureKind(const std::string& sourcePicture) {
  const std::string extension = graphics::LowerCaseAscii(graphics::ExtractFileExt(sourcePicture));
  if (extension == ".jpg") return PictureKind::Jpeg;
  if (extension == ".png") return PictureKind::Png;
  if (extension == ".gif") return PictureKind::Gif;
  if (extension == ".bmp") return PictureKind::Bitmap;
  return PictureKind::None;
}

ThumbnailPair MakeBothThumbnails(const std::string& sourcePicture, int thumbSize, const ThumbnailWritten& written,
                                 const MoreConsumers& more) {
  return PairMaker(sourcePicture, thumbSize, written, more).Make(Wanted{true, true});
}

ThumbnailResult MakeThumbnail(const std::string& sourcePicture, int thumbSize, ThumbnailMethod method) {
  const bool smooth = method == ThumbnailMethod::Smooth;
  ThumbnailPair pair = PairMaker(sourcePicture, thumbSize, {}, {}).Make(Wanted{smooth, !smooth});
  return smooth ? std::move(pair.smooth) : std::move(pair.stretched);
}

std::string MakeThumbScaleImage(const std::string& sourcePicture, int thumbSize) {
  return PathOrThrow(MakeThumbnail(sourcePicture, thumbSize, ThumbnailMethod::Smooth));
}

std::string MakeThumbStretchDraw(const std::string& sourcePicture, int thumbSize) {
  return PathOrThrow(MakeThumbnail(sourcePicture, thumbSize, ThumbnailMethod::Stretched));
}

}  // namespace velmora::thumbnail
