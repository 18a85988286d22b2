#include "graphics/notes/picture_notes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "graphics/core/byte_reader.h"
#include "graphics/core/input_file.h"
#include "graphics/core/limits.h"
#include "graphics/core/picture_error.h"
#include "graphics/notes/bounded_inflate.h"
#include "graphics/notes/exif_orientation.h"
#include "graphics/notes/icc_profile.h"

namespace velmora::graphics {
namespace {

constexpr char kShort[] = "picture ends early";
// A PNG's compressed profile is inflated into at most this much: real profiles are a few
// kilobytes to a megabyte, and a small chunk must not unpack into gigabytes.
constexpr std::size_t kMostProfileBytes = 4u << 20;

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// The colour note of a profile: its description unless it is sRGB.
std::string ProfileNote(std::span<const std::uint8_t> profile, const std::string& fallbackName) {
  std::string description = ReadIccDescription(profile);
  if (description.empty()) description = fallbackName.empty() ? std::string(kUnnamedProfile) : fallbackName;
  return IsSrgbDescription(description) ? std::string() : description;
}

// ---- GIF: the frames, counted block by block ------------------------------------------

void SkipSubBlocks(ByteReader& reader) {
  for (std::uint8_t size = reader.U8(); size != 0; size = reader.U8()) reader.Skip(size);
}

int CountGifFrames(std::span<const std::uint8_t> file) {
  int frames = 0;
  try {
    ByteReader reader(file, kShort);
    reader.Skip(6 + 4);  // signature and version, logical screen width and height
    const std::uint8_t flags = reader.U8();
    reader.Skip(2);
    if (flags & 0x80) reader.Skip(3u << ((flags & 7) + 1));
    // Every block takes at least a byte: the walk ends with the file.
    for (;;) {
      const std::uint8_t introducer = reader.U8();
      if (introducer == 0x2C) {
        reader.Skip(4);
        const std::uint16_t width = reader.U16Le(), height = reader.U16Le();
        const std::uint8_t frameFlags = reader.U8();
        if (frameFlags & 0x80) reader.Skip(3u << ((frameFlags & 7) + 1));
        // Counted before its data, which the reader also draws from when it ends early; an
        // empty frame it passes over.
        if (width > 0 && height > 0) ++frames;
        reader.Skip(1);  // LZW minimum code size
        SkipSubBlocks(reader);
      } else if (introducer == 0x21) {
        reader.Skip(1);
        SkipSubBlocks(reader);
      } else {
        break;  // the trailer, or bytes that end the picture for the reader as well
      }
    }
  } catch (const PictureError&) {
  }
  return std::max(frames, 1);
}

// ---- JPEG: APP1 (EXIF) and APP2 (ICC profile in numbered pieces) before the scan --------

void ReadJpegNotes(std::span<const std::uint8_t> file, PictureNotes& notes) {
  std::array<std::optional<std::span<const std::uint8_t>>, 256> pieces{};
  int pieceCount = 0;
  try {
    ByteReader reader(file, kShort);
    reader.Skip(2);  // SOI
    for (;;) {
      if (reader.U8() != 0xFF) break;
      std::uint8_t marker = reader.U8();
      while (marker == 0xFF) marker = reader.U8();  // fill bytes
      if (marker == 0xDA || marker == 0xD9) break;  // the scan or the end: no more headers
      if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
      const std::uint16_t length = reader.U16Be();
      if (length < 2) break;
      const std::span<const std::uint8_t> segment = reader.Bytes(length - 2u);
      if (marker == 0xE1 && StartsWith(segment, std::string_view("Exif\0\0", 6)) && notes.orientation == 1) {
        notes.orientation = ReadExifOrientation(segment.subspan(6));
      } else if (marker == 0xE2 && StartsWith(segment, std::string_view("ICC_PROFILE\0", 12)) && segment.size() >= 14) {
        const std::uint8_t sequence = segment[12], count = segment[13];
        if (sequence >= 1 && sequence <= count) {
          pieces[sequence] = segment.subspan(14);
          pieceCount = count;
        }
      }
    }
  } catch (const PictureError&) {
  }
  if (pieceCount == 0) return;
  std::vector<std::uint8_t> profile;
  for (int i = 1; i <= pieceCount; ++i) {
    if (!pieces[i]) return;  // a piece is missing: the profile cannot be read whole
    profile.insert(profile.end(), pieces[i]->begin(), pieces[i]->end());
  }
  notes.colourProfile = ProfileNote(profile, {});
}

// ---- PNG: iCCP (a named, deflated profile), sRGB and eXIf before the image data ---------

// The format allows one iCCP chunk: only the first is read, so that a file of many costs
// no more than its bytes.
void ReadPngNotes(std::span<const std::uint8_t> file, PictureNotes& notes) {
  bool srgb = false;
  bool profileSeen = false;
  std::string profileNote;
  try {
    ByteReader reader(file, kShort);
    reader.Skip(8);
    for (;;) {
      const std::uint32_t length = reader.U32Be();
      const std::span<const std::uint8_t> type = reader.Bytes(4);
      const std::span<const std::uint8_t> data = reader.Bytes(length);
      reader.Skip(4);  // CRC: metadata only informs, a bad one costs nothing
      if (StartsWith(type, "IDAT") || StartsWith(type, "IEND")) break;
      if (StartsWith(type, "sRGB")) srgb = true;
      if (StartsWith(type, "eXIf")) notes.orientation = ReadExifOrientation(data);
      if (StartsWith(type, "iCCP") && !profileSeen) {
        profileSeen = true;
        const auto nameEnd = std::find(data.begin(), data.end(), std::uint8_t{0});
        if (nameEnd == data.end() || data.end() - nameEnd < 2) continue;
        std::string name;
        for (auto it = data.begin(); it != nameEnd && name.size() < 64; ++it) {
          name.push_back(*it >= 0x20 && *it < 0x7F ? static_cast<char>(*it) : '?');
        }
        const std::size_t compressedAt = static_cast<std::size_t>(nameEnd - data.begin()) + 2;  // NUL, method
        profileNote = ProfileNote(InflateBounded(data.subspan(compressedAt), kMostProfileBytes), name);
      }
    }
  } catch (const PictureError&) {
  }
  if (!srgb) notes.colourProfile = profileNote;
}

}  // namespace

PictureNotes ReadPictureNotes(std::span<const std::uint8_t> file) {
  PictureNotes notes;
  if (StartsWith(file, "GIF8")) {
    notes.frames = CountGifFrames(file);
  } else if (StartsWith(file, "\x89PNG\r\n\x1a\n")) {
    ReadPngNotes(file, notes);
  } else if (file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF) {
    ReadJpegNotes(file, notes);
  }
  return notes;
}

PictureNotes ReadPictureNotesFile(const std::string& path) {
  try {
    InputFile input(path, ReadLimits{});
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(input.Size(), kNotesReadBytes)));
    bytes.resize(input.Read(bytes.data(), bytes.size()));
    return ReadPictureNotes(bytes);
  } catch (const std::exception&) {
    return {};  // the thumbnails' own reading says what is wrong with the file
  }
}

}  // namespace velmora::graphics
