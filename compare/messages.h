// Texts of the comparison layer's failures, in one place so that callers and tests quote
// the same constants. The window and the command-line tool show what() as it is.
#pragma once

namespace velmora::compare::msg {

inline constexpr char kBadImageSize[] = "Comparison image has a negative or too large size";
inline constexpr char kBadImageData[] = "Comparison image data does not match its size";
inline constexpr char kEmptyImage[] = "Comparison image is empty";
inline constexpr char kSizeMismatch[] = "Compared images differ in size";
inline constexpr char kBadThumbnailSize[] = "Reference thumbnail size must be from 1 to 8192 pixels a side";
inline constexpr char kResampleFailed[] = "Reference thumbnail could not be resampled";

}  // namespace velmora::compare::msg
