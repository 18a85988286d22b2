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
#include "graphics/draw/resample.h"
#include "graphics/draw/thumbnail_sink.h"
#include "graphics/jpeg/jpeg_image.h"
#include "graphics/png/png_image.h"
#include "graphics/png/png_row_source.h"
#include "thumbnail/thumb_size.h"

namespace velmora::thumbnail {

using graphics::PictureKind;
using graphics::TBitmap;
using graphics::TGraphic;
using graphics::TPngImage;

namespace {

// Kept on purpose: docs/behaviour.md#unknown-extension-box
// The one failure the routines absorb: a save that fails leaves an empty result.
std::string SaveOrEmpty(const TPngImage& png, std::string thumbnailPath, SaveFailure* saveFailure) {
  try {
    png.SaveToFile(thumbnailPath);
  } catch (const graphics::FileWriteError& e) {
    if (saveFailure) *saveFailure = SaveFailure{thumbnailPath, e.Reason()};
    thumbnailPath.clear();
  } catch (const std::exception& e) {
    if (saveFailure) *saveFailure = SaveFailure{thumbnailPath, e.what()};
    thumbnailPath.clear();
  }
  return thumbnailPath;
}

struct BothThumbnails {
  TBitmap smooth;     // what ScaleImage gives
  TBitmap stretched;  // what the stretched routine draws
};

// The sink for both thumbnails of a width x height picture, when the picture shrinks and both
// sizes are good; none otherwise (the routines then work on the whole picture and report the
// sizes' faults).
std::optional<graphics::ThumbnailSink> SinkFor(int width, int height, int thumbSize) {
  try {
    SmoothThumbSize(width, height, thumbSize);
    const double factor = SmoothScaleFactor(width, height, thumbSize);
    const graphics::ScaledSize stretchedSize = StretchedThumbSize(width, height, thumbSize);
    // An enlargement blends neighbouring rows of the whole picture.
    if (graphics::ScaleImageSize(width, height, factor).width >= width) return std::nullopt;
    return graphics::ThumbnailSink(width, height, factor, stretchedSize);
  } catch (const graphics::PictureError&) {
    return std::nullopt;
  }
}

// Both thumbnails of a BMP file from one pass over its rows, when its layout allows. None when
// it is to be loaded whole as before: then only its headers have been read, and the whole load
// reports any fault. A failure while the rows are read is the one the whole load gives.
std::optional<BothThumbnails> StreamBitmap(const std::string& sourcePicture, int thumbSize) {
  const std::unique_ptr<graphics::BmpRowSource> source =
      graphics::BmpRowSource::Open(sourcePicture, graphics::ReadLimits{});
  if (!source) return std::nullopt;
  std::optional<graphics::ThumbnailSink> sink = SinkFor(source->Width(), source->Height(), thumbSize);
  if (!sink) return std::nullopt;
  source->ReadInto(*sink);
  return BothThumbnails{sink->TakeSmooth(), sink->TakeStretched()};
}

// The same for a PNG file that decodes row by row.
std::optional<BothThumbnails> StreamPng(const std::string& sourcePicture, int thumbSize) {
  const std::unique_ptr<graphics::PngRowSource> source =
      graphics::PngRowSource::Open(sourcePicture, graphics::ReadLimits{});
  if (!source) return std::nullopt;
  std::optional<graphics::ThumbnailSink> sink = SinkFor(source->Width(), source->Height(), thumbSize);
  if (!sink) return std::nullopt;
  source->ReadInto(*sink);
  return BothThumbnails{sink->TakeSmooth(), sink->TakeStretched()};
}

// Both thumbnails of a loaded JPEG, decoded a strip at a time instead of whole.
std::optional<BothThumbnails> StreamJpeg(const graphics::TJPEGImage& jpeg, int thumbSize) {
  std::optional<graphics::ThumbnailSink> sink = SinkFor(jpeg.Width(), jpeg.Height(), thumbSize);
  if (!sink) return std::nullopt;
  jpeg.DecodeRowsInto(*sink);
  return BothThumbnails{sink->TakeSmooth(), sink->TakeStretched()};
}

// Writes the smooth thumbnail and leaves the stretched one in the memo.
std::string SaveSmoothKeepStretched(BothThumbnails& both, const std::string& sourcePicture, int thumbSize,
                                    SaveFailure* saveFailure, SourceMemo& memo, const FileIdentity& identity) {
  const auto png = std::make_unique<TPngImage>();
  png->Assign(both.smooth);
  std::string written = SaveOrEmpty(*png, graphics::ThumbnailPath(sourcePicture, "thumb_"), saveFailure);
  memo.KeepStretched(sourcePicture, identity, thumbSize, std::move(both.stretched));
  return written;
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

// The objects are declared in the order they are created, so they are released in the
// reverse order on every way out: PNG picture, thumbnail bitmap, source bitmap, loaded picture.
// With a memo, the loaded picture outlives the call in the memo, for the stretched thumbnail.
// Running out of memory ends a routine with a sentence the user can read; every object is
// released by then.
std::string MakeThumbScaleImage(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure,
                                SourceMemo* memo) try {
  if (memo) memo->Clear();
  const PictureKind kind = ChoosePictureKind(sourcePicture);
  if (kind == PictureKind::None) return {};
  // Taken before the file is read: a change while it is read changes it too.
  const std::optional<FileIdentity> identity = memo ? IdentifyFile(sourcePicture) : std::nullopt;
  if (identity && (kind == PictureKind::Bitmap || kind == PictureKind::Png)) {
    // Both thumbnails at once; the stretched one waits in the memo.
    std::optional<BothThumbnails> both;
    try {
      both = kind == PictureKind::Bitmap ? StreamBitmap(sourcePicture, thumbSize) : StreamPng(sourcePicture, thumbSize);
    } catch (...) {
      memo->CountFileRead();
      throw;
    }
    if (both) {
      memo->CountFileRead();
      return SaveSmoothKeepStretched(*both, sourcePicture, thumbSize, saveFailure, *memo, *identity);
    }
  }
  std::unique_ptr<TGraphic> loaded = graphics::CreatePicture(kind);
  if (memo) memo->CountFileRead();
  loaded->LoadFromFile(sourcePicture);
  // Conversion gives a bitmap of the picture's own size, so the sizes are checked first.
  SmoothThumbSize(loaded->Width(), loaded->Height(), thumbSize);
  const double factor = SmoothScaleFactor(loaded->Width(), loaded->Height(), thumbSize);

  // A JPEG's image data is decoded at conversion: it can go straight into both thumbnails.
  if (identity && kind == PictureKind::Jpeg) {
    if (std::optional<BothThumbnails> both = StreamJpeg(static_cast<const graphics::TJPEGImage&>(*loaded), thumbSize)) {
      return SaveSmoothKeepStretched(*both, sourcePicture, thumbSize, saveFailure, *memo, *identity);
    }
  }

  // A bitmap source is resampled as it was loaded; the other kinds are converted first.
  std::unique_ptr<TBitmap> ownSource;
  TBitmap* source = nullptr;
  // The resampling changes a bitmap source to 24 bits in place; the stretched thumbnail draws
  // it as it was loaded, so the memo keeps the loaded pixels (shared until the change).
  std::unique_ptr<TBitmap> loadedAsRead;
  if (kind == PictureKind::Bitmap) {
    source = static_cast<TBitmap*>(loaded.get());
    if (identity) loadedAsRead = std::make_unique<TBitmap>(*source);
  } else {
    ownSource = std::make_unique<TBitmap>();
    // Without a memo the loaded picture has no use after this: it hands its pixels over
    // instead of keeping a second picture's worth beside them. A memo keeps it whole for
    // the stretched thumbnail.
    if (identity) {
      ownSource->Assign(*loaded);
    } else {
      ownSource->Assign(std::move(*loaded));
    }
    source = ownSource.get();
  }

  const auto thumb = std::make_unique<TBitmap>();
  graphics::ScaleImage(*source, *thumb, factor);

  const auto png = std::make_unique<TPngImage>();
  png->Assign(*thumb);
  std::string written = SaveOrEmpty(*png, graphics::ThumbnailPath(sourcePicture, "thumb_"), saveFailure);
  if (identity) {
    if (loadedAsRead) loaded = std::move(loadedAsRead);
    memo->KeepPicture(sourcePicture, *identity, kind, std::move(loaded));
  }
  return written;
} catch (const std::bad_alloc&) {
  throw graphics::PictureError(graphics::msg::Format(graphics::msg::kOutOfMemory, sourcePicture.c_str()));
}

std::string MakeThumbScaleImage(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure) {
  return MakeThumbScaleImage(sourcePicture, thumbSize, saveFailure, nullptr);
}

std::string MakeThumbStretchDraw(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure,
                                 SourceMemo* memo) try {
  const PictureKind kind = ChoosePictureKind(sourcePicture);
  if (kind == PictureKind::None) {
    if (memo) memo->Clear();
    return {};
  }
  if (memo) {
    if (std::optional<TBitmap> stretched = memo->TakeStretched(sourcePicture, thumbSize)) {
      const auto png = std::make_unique<TPngImage>();
      png->Assign(*stretched);
      return SaveOrEmpty(*png, graphics::ThumbnailPath(sourcePicture, "thumb1_"), saveFailure);
    }
  }
  std::unique_ptr<TGraphic> loaded = memo ? memo->TakePicture(sourcePicture, kind) : nullptr;
  if (!loaded) {
    loaded = graphics::CreatePicture(kind);
    if (memo) memo->CountFileRead();
    loaded->LoadFromFile(sourcePicture);
  }
  const graphics::ScaledSize size = StretchedThumbSize(loaded->Width(), loaded->Height(), thumbSize);

  const auto thumb = std::make_unique<TBitmap>();
  thumb->SetSize(size.width, size.height);
  thumb->Canvas().StretchDraw(graphics::TRect{0, 0, thumb->Width(), thumb->Height()}, *loaded);

  const auto png = std::make_unique<TPngImage>();
  png->Assign(*thumb);
  return SaveOrEmpty(*png, graphics::ThumbnailPath(sourcePicture, "thumb1_"), saveFailure);
} catch (const std::bad_alloc&) {
  throw graphics::PictureError(graphics::msg::Format(graphics::msg::kOutOfMemory, sourcePicture.c_str()));
}

std::string MakeThumbStretchDraw(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure) {
  return MakeThumbStretchDraw(sourcePicture, thumbSize, saveFailure, nullptr);
}

}  // namespace velmora::thumbnail
