// The verdict in words: one plain sentence part for each group of pictures (reduced, kept at
// their size, enlarged), since the two methods fare oppositely in reductions and enlargements
// and one count over both would hide it. The window's verdict line, the report's headline and
// the tool's closing summary are all this sentence.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "compare/enlargement.h"
#include "compare/picture_verdict.h"

namespace velmora::compare {

// The verdicts of one group's pictures at one size, counted.
struct GroupTally {
  Scaling scaling = Scaling::Reduced;
  int count = 0;
  int smooth = 0, stretched = 0, equal = 0;  // pictures on which each is closer, and the ties
  // Of those each method is closer on, the ones whose verdict every reference gives.
  int smoothRobust = 0, stretchedRobust = 0, equalRobust = 0;
  bool robustKnown = false;  // whether every picture's verdict says whether it is robust
  double medianGap = 0;      // the median of ScaleImage's SSIM less StretchDraw's
};

GroupTally TallyGroup(Scaling scaling, std::span<const PictureVerdict> verdicts);

// The groups with pictures, in the order reduced, kept, enlarged, from each picture's verdict
// and how its thumbnails scale it.
std::vector<GroupTally> TallyGroups(std::span<const PictureVerdict> verdicts, std::span<const Scaling> scalings);

// "Reductions (55 pictures): ScaleImage is closer on 54 (52 robust), by a median 0.2100 SSIM;
// enlargements (40): StretchDraw is closer on 24 (20 robust), by a median 0.0120 SSIM,
// ScaleImage on 13 (9 robust), 3 equal." A lone picture reads "Reduction: ScaleImage is
// closer, by 0.2100 SSIM, under every reference." Empty for no groups.
std::string VerdictSentence(std::span<const GroupTally> groups, double margin);

// What "robust" means, in one line, where robust counts are shown.
inline constexpr char kRobustMeaning[] =
    "Robust: the same method is closer (or neither is) against each of three references made "
    "in linear light: Mitchell, Lanczos3 and an area average.";

}  // namespace velmora::compare
