// The texts of the comparison window, in one place so that the window and its tests quote
// the same constants. The method names are the main window's captions.
#pragma once

namespace velmora::app::text {

inline constexpr char kStretchDraw[] = "StretchDraw";
inline constexpr char kScaleImage[] = "ScaleImage";
inline constexpr char kReference[] = "Reference";
// When the two references differ (a transparent source, or thumbnails a pixel apart).
inline constexpr char kReferenceForScaleImage[] = "Reference for ScaleImage";
inline constexpr char kReferenceForStretchDraw[] = "Reference for StretchDraw";
inline constexpr char kFlicker[] = "Flicker";
inline constexpr char kDifference[] = "Difference";

inline constexpr char kViewToolTip[] = "Double-click or press Ctrl+E to compare the thumbnails magnified";
inline constexpr char kShowReference[] = "Show the reference";
inline constexpr char kFlickerHint[] = "Hold Space for the other, Tab to swap";
inline constexpr char kMeasuring[] = "Working out PSNR and SSIM against the reference\u2026";
inline constexpr char kFiguresFailed[] = "No quality figures: %1";
inline constexpr char kThumbnailsFailed[] = "The thumbnails could not be read: %1";
// A thumbnail file larger than any the routines write: not decoded. Its name, width, height
// and the largest side.
inline constexpr char kThumbnailTooLarge[] = "%1 is %2\u00d7%3 pixels, larger than any thumbnail (sides up to %4)";
inline constexpr char kTransparentSource[] =
    "The source is transparent: its reference is composited over black for ScaleImage and onto white for "
    "StretchDraw, as each method flattens it.";
inline constexpr char kThreshold[] = "differ by more than";
inline constexpr char kLargestDifference[] = "largest %1";
inline constexpr char kReadOutHint[] = "Point at a pixel to read its values.";
inline constexpr char kZoomHint[] = "Ctrl+wheel or + \u2212 zoom, 0 fits, 1 is 1:1; drag or arrow keys pan; Esc closes";
inline constexpr char kFit[] = "Fit";
inline constexpr char kOneToOne[] = "1:1";

}  // namespace velmora::app::text
