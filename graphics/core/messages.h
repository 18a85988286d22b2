// Every text the user can read, in one table. Code and tests quote these constants.
// Kept on purpose: docs/behaviour.md#messages-verbatim
#pragma once

#include <string>

namespace velmora::graphics::msg {

// Files
inline constexpr char kCannotOpenFile[] = "Cannot open file \"%s\". %s";      // path, system text
inline constexpr char kCannotCreateFile[] = "Cannot create file \"%s\". %s";  // path, system text
// Why a thumbnail is not written over a FIFO, socket or device of the same name.
inline constexpr char kOutputNotRegularFile[] = "Not a regular file";
inline constexpr char kStreamReadError[] = "Stream read error";
inline constexpr char kNotRegularFile[] = "\"%s\" is not a regular file";  // path
inline constexpr char kFileTooLarge[] =
    "The file \"%s\" is too large: %llu bytes is more than this program reads (%llu bytes at most)";
inline constexpr char kOutOfMemory[] = "There is not enough memory to read the picture \"%s\"";  // path

// Size limits shared by every reader
inline constexpr char kPictureTooLarge[] =
    "The picture is too large: %d x %d pixels is more than this program reads (%llu pixels at most)";
inline constexpr char kPictureSizeOverflow[] = "The picture's size is too large to be read";

// Bitmaps
inline constexpr char kBitmapInvalid[] = "Bitmap image is not valid";

// JPEG
inline constexpr char kJpegError[] = "JPEG error #%d";
inline constexpr char kJpegTooManyScans[] = "The JPEG picture has more than %d scans, more than this program reads";
inline constexpr char kJpegTooShort[] = "The JPEG file is too short to hold a picture of %d x %d pixels";
inline constexpr char kJpegTooMuchWork[] =
    "The JPEG file is too short for the work its scans ask for: scan %d of a %d x %d picture";

// PNG
inline constexpr char kPngInvalidHeader[] =
    "The file being read is not a valid \"Portable Network Graphics\" image because it contains an "
    "invalid header. This file may be corrupted, try obtaining it again";
inline constexpr char kPngIhdrNotFirst[] =
    "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n(IHDR chunk is not "
    "the first)";
inline constexpr char kPngUnexpectedEnd[] =
    "This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected end of the "
    "file.";
inline constexpr char kPngCrcError[] =
    "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of data (crc "
    "error)";
inline constexpr char kPngUnknownCritical[] =
    "This \"Portable Network Graphics\" image contains an unknown critical part which could not be decoded.";
inline constexpr char kPngIhdrCorrupt[] =
    "The \"Portable Network Graphics\" image could not be loaded because one of its main piece of data (ihdr) "
    "might be corrupted";
inline constexpr char kPngSizeExceeded[] =
    "This \"Portable Network Graphics\" image is not supported because either its width or height exceeds the "
    "maximum size of 65535 pixels.";
inline constexpr char kPngUnknownCompression[] =
    "This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which could not be "
    "decoded.";
inline constexpr char kPngUnknownInterlace[] =
    "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be decoded.";
inline constexpr char kPngInvalidPalette[] = "The \"Portable Network Graphics\" image contains an invalid palette.";
inline constexpr char kPngMissingParts[] =
    "This \"Portable Network Graphics\" image is invalid because it has missing image parts.";
inline constexpr char kPngZlibError[] =
    "Could not decompress the image because it contains invalid compressed data.\r\n Description: ";
inline constexpr char kPngNoData[] = "This \"Portable Network Graphics\" image contains no data.";
// A row whose filter type byte is none of the five; the decoder's own words.
inline constexpr char kPngUnknownFilter[] =
    "This \"Portable Network Graphics\" image contains a row with an unknown filter type which could not be "
    "decoded.";
inline constexpr char kPngWriteEmpty[] = "A picture without pixels cannot be written as a PNG file";
inline constexpr char kPngWriteFailed[] = "The PNG file could not be compressed";

// GIF
inline constexpr char kGifPrematureEnd[] = "Premature end of data";
inline constexpr char kGifBadSignature[] = "Invalid GIF signature";
inline constexpr char kGifInvalidData[] = "Invalid GIF data";
inline constexpr char kGifCircularEntry[] = "Circular decoder table entry";
inline constexpr char kGifBadIntroducer[] = "Invalid extension introducer";
inline constexpr char kGifUnknownExtension[] = "Unknown extension type";
inline constexpr char kGifBadAppBlockSize[] = "Unsupported Application Extension block size";

// Picture views and the registered formats
inline constexpr char kUnknownExtension[] = "Unknown picture file extension (.%s)";  // extension without dot
inline constexpr char kNoReaderForKind[] =
    "Pictures of the kind .%s are listed in the file dialog, but this program cannot read them";
// The file dialog's first filter entry, which matches every registered format.
inline constexpr char kFilterAllDescription[] = "All";

// Thumbnail routines
inline constexpr char kFloatDivisionByZero[] = "Floating point division by zero";
inline constexpr char kDivisionByZero[] = "Division by zero";
inline constexpr char kThumbSideZero[] =
    "A %d x %d picture cannot be made into a thumbnail of size %d: its shorter side would be 0 pixels";

// printf-style formatting of the texts above. The compiler checks each call's arguments
// against the text's conversions, as it does for printf.
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velmora::graphics::msg
