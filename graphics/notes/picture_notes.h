// What a picture file says about itself that its thumbnails do not show: a GIF's frames
// beyond the first, a JPEG's (or PNG's) stored orientation, a colour profile other than
// sRGB. Read from the file's own bytes for the window to say so; the thumbnails never use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora::graphics {

struct PictureNotes {
  // The GIF's frames with pixels (1 for other kinds); only the first is drawn.
  int frames = 1;
  // The EXIF orientation, 1 to 8; 1 (upright) when there is none.
  int orientation = 1;
  // The description of a colour profile that is not sRGB; empty for none or sRGB. A profile
  // without a readable description is kUnnamedProfile.
  std::string colourProfile;
};

inline constexpr char kUnnamedProfile[] = "An unnamed colour";

// The notes of a file in memory, its kind told by its signature (PNG, GIF, JPEG; a bitmap
// or anything else has none). Malformed or truncated metadata gives what could be read,
// never an exception, and never a read outside file.
PictureNotes ReadPictureNotes(std::span<const std::uint8_t> file);

// The same for a file on disk, of which at most the first kNotesReadBytes are read (a GIF's
// frames are counted that far). A file that cannot be read has no notes.
inline constexpr std::uint64_t kNotesReadBytes = 64u << 20;
PictureNotes ReadPictureNotesFile(const std::string& path);

}  // namespace velmora::graphics
