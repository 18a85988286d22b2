#include "thumbnail/thumbnail.h"

#include <memory>
#include <new>
#include <utility>

#include "graphics/core/file_write_error.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/paths.h"
#include "graphics/draw/resample.h"
#include "graphics/png/png_image.h"
#include "thumbnail/thumb_size.h"

namespace velmora::thumbnail {

using graphics::PictureKind;
using graphics::TBitmap;
using graphics::TGraphic;
using graphics::TPngImage;

namespace {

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

}  // namespace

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
// Running out of memory ends a routine with a sentence the user can read; every object is
// released by then.
std::string MakeThumbScaleImage(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure) try {
  const PictureKind kind = ChoosePictureKind(sourcePicture);
  if (kind == PictureKind::None) return {};
  const std::unique_ptr<TGraphic> loaded = graphics::CreatePicture(kind);
  loaded->LoadFromFile(sourcePicture);
  // Conversion gives a bitmap of the picture's own size, so the sizes are checked first.
  SmoothThumbSize(loaded->Width(), loaded->Height(), thumbSize);
  const double factor = SmoothScaleFactor(loaded->Width(), loaded->Height(), thumbSize);

  // A bitmap source is resampled as it was loaded; the other kinds are converted first.
  std::unique_ptr<TBitmap> ownSource;
  TBitmap* source = nullptr;
  if (kind == PictureKind::Bitmap) {
    source = static_cast<TBitmap*>(loaded.get());
  } else {
    ownSource = std::make_unique<TBitmap>();
    // The loaded picture has no use after this: it hands its pixels over instead of
    // keeping a second picture's worth beside them.
    ownSource->Assign(std::move(*loaded));
    source = ownSource.get();
  }

  const auto thumb = std::make_unique<TBitmap>();
  graphics::ScaleImage(*source, *thumb, factor);

  const auto png = std::make_unique<TPngImage>();
  png->Assign(*thumb);
  return SaveOrEmpty(*png, graphics::ThumbnailPath(sourcePicture, "thumb_"), saveFailure);
} catch (const std::bad_alloc&) {
  throw graphics::PictureError(graphics::msg::Format(graphics::msg::kOutOfMemory, sourcePicture.c_str()));
}

std::string MakeThumbStretchDraw(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure) try {
  const PictureKind kind = ChoosePictureKind(sourcePicture);
  if (kind == PictureKind::None) return {};
  const std::unique_ptr<TGraphic> loaded = graphics::CreatePicture(kind);
  loaded->LoadFromFile(sourcePicture);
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

}  // namespace velmora::thumbnail
