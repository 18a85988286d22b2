// Whole-file reading for the picture readers, with the messages the user reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "graphics/core/input_file.h"
#include "graphics/core/limits.h"

namespace velmora::graphics {

// How much of a file its reader sees before the rest is read.
inline constexpr std::size_t kFileStartBytes = 4096;

// A reader's check of a file's first bytes: kFileStartBytes of them, or the whole file when
// it is shorter. It throws for what no rest of the file could mend (a wrong signature, a
// header the limits refuse) and returns otherwise.
using FileStartCheck = void (*)(std::span<const std::uint8_t> start, const ReadLimits& limits);

// Opens the file for reading only (see InputFile: regular files within limits.maxFileBytes
// alone), shows its start to checkStart, then reads the rest. A file that cannot be opened
// gives "Cannot open file \"%s\". %s" with the system's text; the file is closed on every
// path.
FileBytes ReadWholeFile(const std::string& path, const ReadLimits& limits, FileStartCheck checkStart);

}  // namespace velmora::graphics
