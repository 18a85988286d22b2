/*
 * Two constant tables drive everything here: one maps file extensions to kinds, the other maps
 * kinds to their names. Loading a file lowers its extension, finds the row, creates the empty
 * object for that kind and lets the object read the file. The choice rests on the extension alone;
 * the file's content plays no part in it. Both tables live as long as the program, so the pointers
 * and the span handed out stay valid.
 */
#include "graphics/picture.h"

#include <array>

#include "graphics/core/messages.h"
#include "graphics/core/paths.h"
#include "graphics/core/picture_error.h"
#include "graphics/gif/gif_image.h"
#include "graphics/jpeg/jpeg_image.h"
#include "graphics/png/png_image.h"

namespace velmora::graphics {
namespace {

// Kept on purpose: docs/behaviour.md#dialog-lists-more-kinds
constexpr std::array kFormats = {
    PictureFormat{"Portable Network Graphics", "png", PictureKind::Png},
    PictureFormat{"GIF Image", "gif", PictureKind::Gif},
    PictureFormat{"JPEG Image File", "jpg", PictureKind::Jpeg},
    PictureFormat{"JPEG Image File", "jpeg", PictureKind::Jpeg},
    PictureFormat{"Bitmaps", "bmp", PictureKind::Bitmap},
    PictureFormat{"TIFF Images", "tif", PictureKind::None},
    PictureFormat{"TIFF Images", "tiff", PictureKind::None},
    PictureFormat{"Icons", "ico", PictureKind::None},
    PictureFormat{"Enhanced Metafiles", "emf", PictureKind::None},
    PictureFormat{"Metafiles", "wmf", PictureKind::None},
};

struct KindNames {
  PictureKind kind;
  const char* name;
  const char* key;
};
// PictureKind::None has no row, which is what makes KindName and KindKey return null for it.
constexpr std::array kKindNames = {KindNames{PictureKind::Jpeg, "JPEG", "jpeg"},
                                   KindNames{PictureKind::Png, "PNG", "png"}, KindNames{PictureKind::Gif, "GIF", "gif"},
                                   KindNames{PictureKind::Bitmap, "BMP", "bmp"}};

const KindNames* NamesOf(PictureKind kind) {
  for (const KindNames& names : kKindNames) {
    if (names.kind == kind) return &names;
  }
  return nullptr;
}

}  // namespace

const char* KindName(PictureKind kind) {
  const KindNames* names = NamesOf(kind);
  return names ? names->name : nullptr;
}

const char* KindKey(PictureKind kind) {
  const KindNames* names = NamesOf(kind);
  return names ? names->key : nullptr;
}

// There is no default case, so a compiler can warn when a new kind is left out.
std::unique_ptr<TGraphic> CreatePicture(PictureKind kind) {
  switch (kind) {
    case PictureKind::Jpeg: return std::make_unique<TJPEGImage>();
    case PictureKind::Png: return std::make_unique<TPngImage>();
    case PictureKind::Gif: return std::make_unique<TGIFImage>();
    case PictureKind::Bitmap: return std::make_unique<TBitmap>();
    case PictureKind::None: break;
  }
  return nullptr;
}

std::span<const PictureFormat> RegisteredPictureFormats() { return kFormats; }

// Only the argument is lowered, so the table's extensions must be lower case. "PNG" finds its row
// and gives a picture, "TIF" finds one without a reader and throws, and "xyz" gives null.
std::unique_ptr<TGraphic> CreateRegisteredPicture(const std::string& extension) {
  const std::string wanted = LowerCaseAscii(extension);
  for (const PictureFormat& format : kFormats) {
    if (wanted != format.extension) continue;
    if (format.kind == PictureKind::None) throw PictureError(msg::Format(msg::kNoReaderForKind, format.extension));
    return CreatePicture(format.kind);
  }
  return nullptr;
}

void TPicture::LoadFromFile(const std::string& path) {
  // The extension as the file name gives it, without its dot.
  std::string extension = ExtractFileExt(path);
  if (!extension.empty()) extension.erase(0, 1);
  auto picture = CreateRegisteredPicture(extension);
  // Null here means no row matched, as with a name without an extension; a listed kind without a
  // reader has already thrown its own message.
  if (!picture) throw PictureError(msg::Format(msg::kUnknownExtension, extension.c_str()));
  // Reads into the local object first: if this throws, that object is destroyed and graphic_ still
  // holds the earlier picture.
  picture->LoadFromFile(path);
  graphic_ = std::move(picture);
}

}  // namespace velmora::graphics
