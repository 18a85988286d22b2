#include "graphics/notes/bounded_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace velmora::graphics {

namespace {

// The first room given to the output, a few times the input up to what most profiles need;
// larger ones double it.
constexpr std::size_t kLeastFirstBytes = 256;
constexpr std::size_t kMostFirstBytes = 16u << 10;

}  // namespace

std::vector<std::uint8_t> InflateBounded(std::span<const std::uint8_t> compressed, std::size_t mostBytes) {
  std::vector<std::uint8_t> out;
  if (compressed.empty() || mostBytes == 0) return out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return out;
  stream.next_in = const_cast<Bytef*>(compressed.data());  // zlib's input pointer is not const
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), UINT_MAX));
  std::size_t made = 0;
  for (int result = Z_OK; result == Z_OK && made < mostBytes;) {
    if (made == out.size()) {
      const std::size_t first = std::clamp(compressed.size() * 4, kLeastFirstBytes, kMostFirstBytes);
      out.resize(std::min(mostBytes, out.empty() ? first : out.size() * 2));
    }
    stream.next_out = out.data() + made;
    stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - made, UINT_MAX));
    result = inflate(&stream, Z_NO_FLUSH);
    made = out.size() - stream.avail_out;
    // No progress without more input: the stream is cut short.
    if (result == Z_BUF_ERROR) break;
  }
  inflateEnd(&stream);
  out.resize(made);
  out.shrink_to_fit();
  return out;
}

}  // namespace velmora::graphics
