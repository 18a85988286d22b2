// TBitmap's BMP reading. Both ways in parse the same headers and decode with the same code;
// the file way reads an uncompressed pixel array straight into the picture's storage, since
// those rows already have the bitmap's layout.
#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/bmp/bmp_header_reader.h"
#include "graphics/bmp/bmp_pixel_reader.h"
#include "graphics/core/memory_policy.h"
#include "graphics/core/input_file.h"

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics {

void TBitmap::LoadFromFile(const std::string& path) {
  InputFile file(path);
  const std::uint64_t fileSize = file.Size();
  if (fileSize == 0) {
    *this = TBitmap();
    return;
  }
  std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, bmp::kHeadBytes)));
  head.resize(file.Read(head.data(), head.size()));
  const bmp::Layout layout = bmp::ParseHeaders(head, fileSize, Limits());

  // The picture is built apart and replaces this one only when it is whole.
  TBitmap picture;
  picture.SetReadLimits(Limits());
  file.Seek(layout.pixelOffset);
  if (layout.encoding == bmp::PixelEncoding::Direct) {
    bmp::AllocatePicture(layout, picture);
    const auto bits = picture.MutableBits();
    // The file may have shrunk since its size was taken.
    if (file.Read(bits.data(), bits.size()) != bits.size()) throw PictureError(msg::kStreamReadError);
  } else {
    const auto size = static_cast<std::size_t>(layout.pixelBytes);
    const auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    AdviseHugePages({pixels.get(), size});
    const std::size_t got = file.Read(pixels.get(), size);
    bmp::DecodePixels(layout, {pixels.get(), got}, picture);
  }
  *this = std::move(picture);
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    *this = TBitmap();
    return;
  }
  const bmp::Layout layout =
      bmp::ParseHeaders(bytes.first(std::min(bytes.size(), bmp::kHeadBytes)), bytes.size(), Limits());
  TBitmap picture;
  picture.SetReadLimits(Limits());
  bmp::DecodePixels(layout, bytes.subspan(static_cast<std::size_t>(layout.pixelOffset)), picture);
  *this = std::move(picture);
}

}  // namespace velmora::graphics
