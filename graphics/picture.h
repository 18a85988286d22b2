// The registry of picture formats: the one place that knows every kind of picture. Gives
// the picture of a view (any registered format, chosen by the file's extension) and the
// empty picture of a kind for the thumbnail routines.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "graphics/core/bitmap.h"

namespace velmora::graphics {

// The kinds of picture this program reads.
enum class PictureKind { None, Jpeg, Png, Gif, Bitmap };

// The kind as people name it ("JPEG", "PNG", "GIF", "BMP") and as reports key it ("jpeg",
// "png", "gif", "bmp"); null for None.
const char* KindName(PictureKind kind);
const char* KindKey(PictureKind kind);

// A new, empty picture of the kind's class; null for None.
std::unique_ptr<TGraphic> CreatePicture(PictureKind kind);

// A picture format as the file dialog lists it, newest registration first.
struct PictureFormat {
  const char* description;  // "Portable Network Graphics"
  const char* extension;    // "png", without the dot
  PictureKind kind;         // None for the kinds listed but not read by this program
};
std::span<const PictureFormat> RegisteredPictureFormats();

// A new, empty picture of the class registered for extension (without its dot, any case);
// null when no format is registered for it. Throws for a registered kind without a reader.
std::unique_ptr<TGraphic> CreateRegisteredPicture(const std::string& extension);

class TPicture {
 public:
  // Looks the file name's extension up among the registered formats and reads the file.
  // The picture is replaced only after a successful read.
  void LoadFromFile(const std::string& path);
  const TGraphic* Graphic() const { return graphic_.get(); }
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

 private:
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace velmora::graphics
