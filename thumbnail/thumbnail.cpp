#include "thumbnail.h"

#include <cstdint>

#include "graphics/gif_image.h"
#include "graphics/jpeg_image.h"
#include "graphics/messages.h"
#include "graphics/picture_error.h"
#include "graphics/png_image.h"
#include "graphics/resample.h"
#include "paths.h"

namespace velmora::thumbnail {

using graphics::PictureError;
using graphics::TBitmap;
using graphics::TGraphic;
using graphics::TPngImage;
namespace msg = graphics::msg;

namespace {

[[noreturn]] void ThrowThumbSideZero(int width, int height, int thumbSize) {
  throw PictureError(msg::Format(msg::kThumbSideZero, width, height, thumbSize));
}

// The one failure the routines absorb: a save that fails leaves an empty result.
std::string SaveOrEmpty(const TPngImage& png, std::string thumbnailPath) {
  try {
    png.SaveToFile(thumbnailPath);
  } catch (const std::exception&) {
    thumbnailPath.clear();
  }
  return thumbnailPath;
}

}  // namespace

PictureKind ChoosePictureKind(const std::string& sourcePicture) {
  const std::string extension = LowerCaseAscii(ExtractFileExt(sourcePicture));
  if (extension == ".jpg") return PictureKind::Jpeg;
  if (extension == ".png") return PictureKind::Png;
  if (extension == ".gif") return PictureKind::Gif;
  if (extension == ".bmp") return PictureKind::Bitmap;
  return PictureKind::None;
}

std::unique_ptr<TGraphic> CreatePicture(PictureKind kind) {
  switch (kind) {
    case PictureKind::Jpeg: return std::make_unique<graphics::TJPEGImage>();
    case PictureKind::Png: return std::make_unique<graphics::TPngImage>();
    case PictureKind::Gif: return std::make_unique<graphics::TGIFImage>();
    case PictureKind::Bitmap: return std::make_unique<graphics::TBitmap>();
    case PictureKind::None: break;
  }
  return nullptr;
}

// The objects are declared in the order they are created, so they are released in the
// reverse order on every way out: PNG picture, thumbnail bitmap, source bitmap, loaded picture.
std::string MakeThumbScaleImage(const std::string& sourcePicture, int thumbSize) {
  const PictureKind kind = ChoosePictureKind(sourcePicture);
  if (kind == PictureKind::None) return {};
  const std::unique_ptr<TGraphic> loaded = CreatePicture(kind);
  loaded->LoadFromFile(sourcePicture);

  // A bitmap source is resampled as it was loaded; the other kinds are converted first.
  std::unique_ptr<TBitmap> ownSource;
  TBitmap* source = nullptr;
  if (kind == PictureKind::Bitmap) {
    source = static_cast<TBitmap*>(loaded.get());
  } else {
    ownSource = std::make_unique<TBitmap>();
    ownSource->Assign(*loaded);
    source = ownSource.get();
  }

  const auto thumb = std::make_unique<TBitmap>();
  const int width = source->Width(), height = source->Height();
  const int longerSide = width < height ? height : width;
  if (longerSide == 0) throw PictureError(msg::kFloatDivisionByZero);
  // The quotient is formed in extended precision and then rounded to double.
  const double factor = static_cast<double>(static_cast<long double>(thumbSize) / longerSide);
  graphics::ScaleImage(*source, *thumb, factor);
  if (!thumb->HasPixels()) ThrowThumbSideZero(width, height, thumbSize);

  const auto png = std::make_unique<TPngImage>();
  png->Assign(*thumb);
  return SaveOrEmpty(*png, ThumbnailPath(sourcePicture, "thumb_"));
}

std::string MakeThumbStretchDraw(const std::string& sourcePicture, int thumbSize) {
  const PictureKind kind = ChoosePictureKind(sourcePicture);
  if (kind == PictureKind::None) return {};
  const std::unique_ptr<TGraphic> loaded = CreatePicture(kind);
  loaded->LoadFromFile(sourcePicture);

  const auto thumb = std::make_unique<TBitmap>();
  const int width = loaded->Width(), height = loaded->Height();
  // The shorter side is cut down to a whole pixel. The product is formed in 64 bits: a very
  // wide picture would overflow 32.
  if (width < height) {
    thumb->SetHeight(thumbSize);
    thumb->SetWidth(static_cast<int>(std::int64_t{thumb->Height()} * width / height));
  } else {
    thumb->SetWidth(thumbSize);
    if (width == 0) throw PictureError(msg::kDivisionByZero);
    thumb->SetHeight(static_cast<int>(std::int64_t{thumb->Width()} * height / width));
  }
  if (!thumb->HasPixels()) ThrowThumbSideZero(width, height, thumbSize);

  thumb->Canvas().StretchDraw(graphics::TRect{0, 0, thumb->Width(), thumb->Height()}, *loaded);

  const auto png = std::make_unique<TPngImage>();
  png->Assign(*thumb);
  return SaveOrEmpty(*png, ThumbnailPath(sourcePicture, "thumb1_"));
}

}  // namespace velmora::thumbnail
