#include "picture.h"

#include <array>

#include "gif_image.h"
#include "jpeg_image.h"
#include "messages.h"
#include "picture_error.h"
#include "png_image.h"

namespace velmora::graphics {
namespace {

constexpr std::array kFormats = {
    PictureFormat{"Portable Network Graphics", "png", true},
    PictureFormat{"GIF Image", "gif", true},
    PictureFormat{"JPEG Image File", "jpg", true},
    PictureFormat{"JPEG Image File", "jpeg", true},
    PictureFormat{"Bitmaps", "bmp", true},
    PictureFormat{"TIFF Images", "tif", false},
    PictureFormat{"TIFF Images", "tiff", false},
    PictureFormat{"Icons", "ico", false},
    PictureFormat{"Enhanced Metafiles", "emf", false},
    PictureFormat{"Metafiles", "wmf", false},
};

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// The text of the file name after its last dot; empty when the name has none.
std::string ExtensionOfFileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

std::span<const PictureFormat> RegisteredPictureFormats() { return kFormats; }

std::unique_ptr<TGraphic> CreateRegisteredPicture(const std::string& extension) {
  for (const PictureFormat& format : kFormats) {
    if (!EqualsIgnoringCase(extension, format.extension)) continue;
    const std::string ext = format.extension;
    if (ext == "png") return std::make_unique<TPngImage>();
    if (ext == "gif") return std::make_unique<TGIFImage>();
    if (ext == "jpg" || ext == "jpeg") return std::make_unique<TJPEGImage>();
    if (ext == "bmp") return std::make_unique<TBitmap>();
    throw PictureError(msg::Format(msg::kNoReaderForKind, format.extension));
  }
  return nullptr;
}

void TPicture::LoadFromFile(const std::string& path) {
  const std::string extension = ExtensionOfFileName(path);
  auto picture = CreateRegisteredPicture(extension);
  if (!picture) throw PictureError(msg::Format(msg::kUnknownExtension, extension.c_str()));
  picture->LoadFromFile(path);
  graphic_ = std::move(picture);
}

}  // namespace velmora::graphics
