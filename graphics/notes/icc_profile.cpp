/*
 * Walks the tag table that follows the profile's fixed-size header, takes the first 'desc' entry
 * and decodes its data by the type signature stored in that data, not by the profile's version.
 * Both decoders build their text through the same two helpers, which keep it short and printable.
 * Reads go through a reader whose PictureError on a short read ends the walk, and the caller then
 * gets an empty string.
 */
#include "graphics/notes/icc_profile.h"

#include <algorithm>
#include <cctype>

#include "graphics/core/byte_reader.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics {
namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::uint32_t kMostTags = 1000;
constexpr std::size_t kLongestDescription = 64;
constexpr char kShort[] = "colour profile ends early";

// Packs the first character highest, to match what U32Be reads: "desc" becomes 0x64657363.
constexpr std::uint32_t Signature(const char (&text)[5]) {
  return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
         (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

// A zero code is dropped without ending the text; a UTF-16 surrogate pair comes out as two '?'.
void Append(std::string& out, std::uint32_t code) {
  if (out.size() >= kLongestDescription || code == 0) return;
  out.push_back(code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '?');
}

// Trailing '?' go too, so a text with nothing printable becomes empty and counts as no
// description.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '?')) text.pop_back();
  return text;
}

// textDescriptionType: 'desc', 4 reserved bytes, the ASCII count (with its NUL), the text.
std::string TextDescription(ByteReader tag) {
  tag.Skip(4);
  const std::uint32_t count = tag.U32Be();
  // An overstated count is cut to what the tag holds instead of failing the read.
  const auto text = tag.Bytes(std::min<std::size_t>(count, tag.Remaining()));
  std::string out;
  for (std::uint8_t c : text) {
    if (c == 0) break;
    Append(out, c);
  }
  return Trimmed(out);
}

// multiLocalizedUnicodeType: 'mluc', 4 reserved bytes, records of 12 bytes each naming a
// UTF-16BE string by length and offset from the tag's start.
std::string MultiLocalized(std::span<const std::uint8_t> tagBytes) {
  ByteReader tag(tagBytes, kShort);
  tag.Skip(8);
  const std::uint32_t records = tag.U32Be();
  const std::uint32_t recordSize = tag.U32Be();
  if (records == 0 || recordSize < 12) return {};
  tag.Skip(4);  // language and country of the first record
  const std::uint32_t length = tag.U32Be(), offset = tag.U32Be();
  // The offset counts from the tag's first byte, so a second reader starts there.
  ByteReader text(tagBytes, kShort);
  text.Seek(offset);
  std::string out;
  // Writing i + 1 < length avoids wrapping at length 0 and ignores an odd last byte: length 5
  // gives two characters.
  for (std::uint32_t i = 0; i + 1 < length && text.Remaining() >= 2; i += 2) Append(out, text.U16Be());
  return Trimmed(out);
}

}  // namespace

std::string ReadIccDescription(std::span<const std::uint8_t> profile) {
  try {
    ByteReader reader(profile, kShort);
    reader.Seek(kHeaderBytes);
    const std::uint32_t tags = reader.U32Be();
    if (tags > kMostTags) return {};
    for (std::uint32_t i = 0; i < tags; ++i) {
      const std::uint32_t signature = reader.U32Be(), offset = reader.U32Be(), size = reader.U32Be();
      if (signature != Signature("desc")) continue;
      // Subtracting after the first test avoids the 32-bit wrap that offset + size could have.
      if (offset > profile.size() || size > profile.size() - offset || size < 12) return {};
      const auto tagBytes = profile.subspan(offset, size);
      ByteReader tag(tagBytes, kShort);
      const std::uint32_t type = tag.U32Be();
      if (type == Signature("desc")) return TextDescription(tag);
      if (type == Signature("mluc")) return MultiLocalized(tagBytes);
      return {};
    }
  } catch (const PictureError&) {
  }
  return {};
}

bool IsSrgbDescription(const std::string& description) {
  std::string lower = description;
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("srgb") != std::string::npos;
}

}  // namespace velmora::graphics
