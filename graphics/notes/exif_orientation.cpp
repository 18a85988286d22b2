#include "graphics/notes/exif_orientation.h"

#include "graphics/core/byte_reader.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
// A directory holds at most this many entries: a corrupt count cannot make the walk long.
constexpr std::uint16_t kMostEntries = 1000;
constexpr char kShort[] = "EXIF block ends early";

}  // namespace

int ReadExifOrientation(std::span<const std::uint8_t> exif) {
  try {
    ByteReader reader(exif, kShort);
    const std::uint8_t order0 = reader.U8(), order1 = reader.U8();
    bool little;
    if (order0 == 'I' && order1 == 'I') {
      little = true;
    } else if (order0 == 'M' && order1 == 'M') {
      little = false;
    } else {
      return 1;
    }
    const auto u16 = [&] { return little ? reader.U16Le() : reader.U16Be(); };
    const auto u32 = [&] { return little ? reader.U32Le() : reader.U32Be(); };
    if (u16() != 42) return 1;
    reader.Seek(u32());  // the first directory; past the end is a short read
    const std::uint16_t entries = u16();
    if (entries > kMostEntries) return 1;
    for (std::uint16_t i = 0; i < entries; ++i) {
      const std::uint16_t tag = u16(), type = u16();
      const std::uint32_t count = u32();
      // A SHORT value of count 1 sits in the first two bytes of the four-byte value field.
      const std::uint16_t value = u16();
      reader.Skip(2);
      if (tag != kOrientationTag) continue;
      if (type != kShortType || count != 1 || value < 1 || value > 8) return 1;
      return value;
    }
  } catch (const PictureError&) {
  }
  return 1;
}

}  // namespace velmora::graphics
