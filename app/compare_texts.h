// The texts of the comparison window, in one place so that the window and its tests quote
// the same constants. The method names are the main window's captions, from the table the
// command-line tool and the report page name them from too.
#pragma once

#include "compare/method_facts.h"

namespace velmora::app::text {

inline constexpr const char* kStretchDraw = compare::FactsOf(compare::Method::StretchDraw).name;
inline constexpr const char* kScaleImage = compare::FactsOf(compare::Method::ScaleImage).name;
inline constexpr char kReference[] = "Reference";
// When the two references differ (a transparent source, or thumbnails a pixel apart).
inline constexpr char kReferenceForScaleImage[] = "Reference for ScaleImage";
inline constexpr char kReferenceForStretchDraw[] = "Reference for StretchDraw";
inline constexpr char kFlicker[] = "Flicker";
inline constexpr char kDifference[] = "Difference";

inline constexpr char kViewToolTip[] = "Double-click or press Ctrl+E to compare the thumbnails magnified";
// Ctrl+E or a double-click before any comparison; %1 the main window's button.
inline constexpr char kCompareFirst[] = "Compare a picture first: press %1 and choose one.";
inline constexpr char kShowReference[] = "Show the reference";
// A pane's size line while it shows the reference, which is made in memory, not read from a file.
inline constexpr char kReferenceDetails[] = "%1 \u00d7 %2 px \u00b7 reference, not a file";
inline constexpr char kFlickerHint[] = "Hold Space for the other, F to swap";
inline constexpr char kMeasuring[] = "Working out PSNR and SSIM against the reference\u2026";
inline constexpr char kFiguresFailed[] = "No quality figures: %1";
inline constexpr char kThumbnailsFailed[] = "The thumbnails could not be read: %1";
// A thumbnail file larger than any the routines write: not decoded. Its name, width, height
// and the largest side.
inline constexpr char kThumbnailTooLarge[] = "%1 is %2\u00d7%3 pixels, larger than any thumbnail (sides up to %4)";
// %1, %2: how each method's reference was flattened ("flattened over black").
inline constexpr char kTransparentSource[] =
    "The source is transparent. Reference for ScaleImage: %1; for StretchDraw: %2 \u2014 as each method flattens it.";
// What the source holds beyond the pixels both methods use.
inline constexpr char kMoreFrames[] = "GIF of %1 frames: both methods use the first only";
// By EXIF orientation: how the stored pixels lie against the upright picture.
inline constexpr const char* kStoredOrientation[9] = {"",
                                                      "",
                                                      "stored mirrored",
                                                      "stored rotated 180\u00b0",
                                                      "stored upside down and mirrored",
                                                      "stored rotated 90\u00b0 and mirrored",
                                                      "stored rotated 90\u00b0",
                                                      "stored rotated 90\u00b0 and mirrored",
                                                      "stored rotated 90\u00b0"};
inline constexpr char kStoredPixelsUsed[] = "; both methods use the stored pixels";
inline constexpr char kColourProfile[] = "%1 profile: shown without colour management";
// What the figures are, where they are shown (wrapped for the tool tip).
inline constexpr char kFiguresToolTip[] =
    "PSNR and SSIM hold each thumbnail against the reference: a thumbnail of the same size, made from the same "
    "picture with a careful filter (Mitchell, in linear light, where it shrinks; Catmull-Rom where it "
    "grows; the picture itself at its own size). Higher is closer to it: SSIM 1 and PSNR \u221e mean identical. "
    "Lower means the thumbnail strays further from it: SSIM falls towards 0, and PSNR, in decibels, falls as the "
    "differences grow.";
// The reference in words, and what the verdict's margin means, after the verdict's sentence:
// %1 the reference in words, %2 the margin.
inline constexpr char kReferenceInWords[] = "a carefully filtered thumbnail of the same picture";
inline constexpr char kVerdictReference[] = "Both are held against %1; a gap of %2 SSIM or less counts as equal.";
// A transparent source's figures as seen on the page, which the verdict goes by; %1 the page
// ("white"), %2 and %3 ScaleImage's and StretchDraw's figures.
inline constexpr char kSeenOnPage[] = "As seen on a %1 page, which the verdict goes by: ScaleImage %2; StretchDraw %3";
// After the information line's picture size when the thumbnails enlarge it; %1 the factor.
inline constexpr char kEnlarged[] = "enlarged %1\u00d7";
// The title's thumbnail size while the panes show thumbnails made in memory; %1 the size.
inline constexpr char kTitleSizeInMemory[] = "%1 px in memory";

// The sweep pane: both methods' figures across the sizes.
inline constexpr char kSweepCaption[] = "Across sizes";
inline constexpr char kSweepShowPsnr[] = "PSNR";
inline constexpr char kSweepOpenToolTip[] =
    "Both methods' SSIM and PSNR at every size from 50 to 220, worked out from one more decode of the source";
inline constexpr char kSweepWorking[] = "working out\u2026";
inline constexpr char kSweepFailed[] = "No figures: %1";
// The sizes the picture cannot take, left out of the chart; %1 the sizes, %2 why.
inline constexpr char kSweepLeftOut[] = "No thumbnail at %1 px: %2";
inline constexpr char kSweepHint[] = "Point at a size to read its figures; click it to see its thumbnails.";
inline constexpr char kSweepToolTip[] =
    "SSIM (or PSNR) of each method's thumbnail at sizes 50 to 220 against the reference at that size. Higher is "
    "closer: SSIM 1 and PSNR \u221e mean identical; lower strays further. The dashed line marks the size of the "
    "files; click a size to see its thumbnails, and the files' size to come back.";
// The chart's axes, and the labels of its marked sizes.
inline constexpr char kSizeAxis[] = "thumbnail size (px)";
inline constexpr char kSsimAxis[] = "SSIM (1: identical)";
inline constexpr char kPsnrAxis[] = "PSNR (dB)";
inline constexpr char kFilesMark[] = "files";
inline constexpr char kShownMark[] = "shown";
// Above the thumbnails of a size clicked in the sweep pane; %1 the size.
inline constexpr char kInMemory[] = "Thumbnails at %1 px made in memory for the sweep \u2014 not written to disk.";
// The way back from them; %1 the files' size.
inline constexpr char kBackToFiles[] = "Back to the files (%1 px)";
inline constexpr char kBackToFilesKeys[] = "Backspace";
// The difference pane's caption: what it compares. %1 and %2 the two sides.
inline constexpr char kDifferenceOf[] = "%1 \u2194 %2";
// The other side when a method is held against its own reference.
inline constexpr char kReferenceSide[] = "reference";
inline constexpr char kSidesToolTip[] =
    "The two pictures the map compares: the two thumbnails, or, while a pane shows its reference (\"Show the "
    "reference\"), that method's thumbnail against its own reference.";
inline constexpr char kThreshold[] = "pixels differing by more than";
inline constexpr char kShare[] = "%1 %";  // the share of the map's pixels above the threshold
// The share's tool tip: %1 the share, %2 the pixels of the map.
inline constexpr char kShareToolTip[] = "%1 % of the %2 pixels the two pictures have in common";
inline constexpr char kLargestDifference[] = "largest difference: %1 of 255";
inline constexpr char kThresholdToolTip[] =
    "Pixels whose largest channel difference is above this are counted and shown bright; the others are dimmed, "
    "on the map and on the legend.";
inline constexpr char kReadOutHint[] = "Point at a pixel to read its values.";
inline constexpr char kZoomHint[] = "Ctrl+wheel or + \u2212 zoom, 0 fits, 1 is 1:1; drag or arrow keys pan; Esc closes";
// For assistive tools: what the controls and pictures are.
inline constexpr char kViewDescription[] =
    "Magnified picture, in step with the other panes: plus and minus zoom, 0 fits, 1 is 1:1, arrow keys pan.";
inline constexpr char kFlickerPairName[] = "Pictures to flicker between";
inline constexpr char kThresholdName[] = "Threshold: pixels that differ by more are counted and shown bright";
inline constexpr char kDifferenceMapName[] = "Difference map";
inline constexpr char kDifferenceMapDescription[] =
    "The largest channel difference of each pixel between the two pictures the caption names, as a heat colour; "
    "pixels not above the threshold are dimmed.";
inline constexpr char kLegendName[] = "Heat colour legend from a difference of 0 to 255";
inline constexpr char kFit[] = "Fit";
inline constexpr char kFitTip[] = "The largest whole zoom at which the whole thumbnail shows (0 or Ctrl+0)";
// After the zoom level: fitting, and the whole thumbnail shows; or the pane is too small for it.
inline constexpr char kFitted[] = " (fit)";
inline constexpr char kCropped[] = " (cut: pane too small)";
inline constexpr char kOneToOne[] = "1:1";

}  // namespace velmora::app::text
