// The description of an ICC colour profile (its 'desc' tag), which names the colour space
// its pixels are in ("sRGB IEC61966-2.1", "Adobe RGB (1998)", "Display P3").
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora::graphics {

// The description as printable ASCII (other characters become '?', at most 64 of them),
// from a version 2 'desc' (textDescriptionType) or version 4 'mluc' tag (its first record,
// in UTF-16; characters outside ASCII become '?'). Empty when the profile has no readable
// description. Never reads past profile.
std::string ReadIccDescription(std::span<const std::uint8_t> profile);

// Whether a description names sRGB, the colour space pictures are shown in without colour
// management.
bool IsSrgbDescription(const std::string& description);

}  // namespace velmora::graphics
