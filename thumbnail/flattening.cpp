#include "thumbnail/flattening.h"

#include "graphics/gif/gif_image.h"

namespace velmora::thumbnail {

MethodFlattenings FlatteningsOf(const SourceRows& source) {
  // A GIF is always loaded whole, as its kind's class: its rows carry the background colour
  // where the picture is transparent, which the smooth thumbnail averages as it is.
  if (source.Kind() == graphics::PictureKind::Gif && source.Loaded()) {
    const auto& gif = static_cast<const graphics::TGIFImage&>(*source.Loaded());
    const graphics::TRgb background = gif.Contents().BackgroundColor();
    return {Flattening{FlattenRule::OverColor, {background.r, background.g, background.b}}, kMaskOntoWhite};
  }
  // A PNG's shape says which transparency it has, read row by row or loaded whole; JPEG and
  // bitmap rows have neither alpha nor a mask.
  const graphics::RowShape shape = source.Rows().Shape();
  if (shape.alpha) return {kOverBlack, kOntoWhite};
  if (shape.masked) return {kOwnColor, kMaskOntoWhite};
  return {kOwnColor, kOwnColor};
}

}  // namespace velmora::thumbnail
