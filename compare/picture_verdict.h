// Which method's thumbnail is the closer one for one picture at one size, and whether that
// holds whatever careful reference it is held against. The window, the tool's --json, its
// closing summary and the report's page all judge through JudgePicture and CloserOf, so that
// a tie is a tie everywhere.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace velmora::compare {

enum class CloserMethod { Smooth, Stretched, Equal };

// Changing the careful reference moves a thumbnail's SSIM by about this much: a gap no wider
// is no answer.
inline constexpr double kDefaultMargin = 0.005;
// The widest margin that still leaves an answer to give (SSIM lies within [-1, 1]).
inline constexpr double kMaxMargin = 1.0;

// The closer method by SSIM, each SSIM taken to the 4 decimals --json prints: a method is
// closer only when its SSIM is above the other's by more than margin (itself taken to 4
// decimals); otherwise the two are equal. Anyone can redo it from the printed figures.
CloserMethod CloserOf(double smoothSsim, double stretchedSsim, double margin);

// "ScaleImage", "StretchDraw" or "equal", as --json names them.
std::string_view CloserName(CloserMethod closer);

// The SSIMs of both thumbnails against one reference.
using SsimPair = std::array<double, 2>;  // ScaleImage's, StretchDraw's

struct PictureVerdict {
  CloserMethod closer = CloserMethod::Equal;
  // Whether the further references give the same answer; unset when none was made.
  std::optional<bool> robust;
  // ScaleImage's SSIM less StretchDraw's, each to 4 decimals, against the first reference.
  double gap = 0;
};

// The verdict from the SSIMs against the reference the figures are given for, first, and the
// further references after it (each made from the same picture with another careful filter).
PictureVerdict JudgePicture(std::span<const SsimPair> underEachReference, double margin);

}  // namespace velmora::compare
