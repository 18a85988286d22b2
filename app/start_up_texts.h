// What the window program prints before any window exists: the usage, its version line and
// the reasons it stops without opening one. The program and its tests quote these constants.
#pragma once

namespace velmora::app::text {

inline constexpr char kProgram[] = "velmora";
inline constexpr char kUsage[] =
    "Usage: velmora [FILE]\n"
    "Opens the window that compares two thumbnails of a picture: one resampled by averaging\n"
    "blocks of pixels (ScaleImage), one stretched by picking pixels (StretchDraw).\n"
    "With FILE, a .jpg, .png, .gif or .bmp picture, the window starts by comparing it at the\n"
    "slider's first size, as if the file had been dropped on it.\n"
    "\n"
    "      --help     show this text\n"
    "      --version  show the version\n"
    "\n"
    "Both thumbnails are written beside the picture, as thumb_<name>.png and\n"
    "thumb1_<name>.png. velmora-thumbs makes them without a window.\n";
inline constexpr char kVersionLine[] = "velmora %s\n";  // the version

// Usage errors (exit status 2), each followed by kTryHelp.
inline constexpr char kUnknownOption[] = "unknown option %s";
inline constexpr char kOnePictureOnly[] = "one picture at a time: %s and %s were given";
inline constexpr char kTryHelp[] = "Try 'velmora --help' for more information.";

// Exit status 1, said in one line before Qt is started.
inline constexpr char kNoDisplay[] =
    "velmora: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
// The display DISPLAY names does not answer (nothing listens there, or it refused us).
inline constexpr char kDisplayUnreachable[] = "velmora: cannot open the display %s to open the window on";

}  // namespace velmora::app::text
