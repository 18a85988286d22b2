/*
 * Counts the pictures' verdicts by how the thumbnails scale them and puts the counts into one
 * sentence. TallyGroups splits the verdicts into groups and TallyGroup sums up each;
 * VerdictSentence then joins one part per group, worded by OnePicture for a single picture and by
 * Many for more. A gap is ScaleImage's SSIM less StretchDraw's, so its sign tells the direction
 * and is turned round wherever StretchDraw is named as closer.
 */
#include "compare/verdict_sentence.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace velmora::compare {

namespace {

// Always four decimals, so 0.21 reads 0.2100; snprintf cuts off whatever would not fit the buffer.
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

const char* Label(Scaling scaling, bool one) {
  switch (scaling) {
    case Scaling::Reduced: return one ? "Reduction" : "Reductions";
    case Scaling::Kept: return one ? "Kept at its size" : "Kept at their size";
    case Scaling::Enlarged: break;
  }
  return one ? "Enlargement" : "Enlargements";
}

// The robust count is added only when every verdict in the group says whether it is robust;
// otherwise it would be too low without showing it.
std::string Wins(const GroupTally& g, bool smooth) {
  std::string text = std::to_string(smooth ? g.smooth : g.stretched);
  if (g.robustKnown) text += " (" + std::to_string(smooth ? g.smoothRobust : g.stretchedRobust) + " robust)";
  return text;
}

// A lone picture: the window's line, or a run of one file.
std::string OnePicture(const GroupTally& g, double margin) {
  // With a single picture, no win for either method means a tie.
  if (g.smooth == 0 && g.stretched == 0) {
    std::string text = "ScaleImage and StretchDraw are equal, within " + Figure(margin) + " SSIM";
    if (g.robustKnown) text += g.equalRobust > 0 ? ", under every reference" : ", though not under every reference";
    return text;
  }
  const bool smooth = g.smooth > 0;
  // The median of one picture is its own gap: a gap of -0.0120 with StretchDraw closer is printed
  // as 0.0120.
  std::string text = std::string(smooth ? "ScaleImage" : "StretchDraw") + " is closer, by " +
                     Figure(smooth ? g.medianGap : -g.medianGap) + " SSIM";
  if (g.robustKnown) {
    const bool robust = (smooth ? g.smoothRobust : g.stretchedRobust) > 0;
    text += robust ? ", under every reference" : ", though not under every reference";
  }
  return text;
}

std::string Many(const GroupTally& g) {
  if (g.smooth == 0 && g.stretched == 0) return "equal on all " + std::to_string(g.count);
  // An even count, such as 3 against 3, names ScaleImage first.
  const bool smoothLeads = g.smooth >= g.stretched;
  const char* leader = smoothLeads ? "ScaleImage" : "StretchDraw";
  const char* other = smoothLeads ? "StretchDraw" : "ScaleImage";
  // The median is taken over every picture in the group, ties and the other method's wins
  // included, not over the leader's wins alone.
  std::string text = std::string(leader) + " is closer on " + Wins(g, smoothLeads) + ", by a median " +
                     Figure(smoothLeads ? g.medianGap : -g.medianGap) + " SSIM";
  if ((smoothLeads ? g.stretched : g.smooth) > 0) text += ", " + std::string(other) + " on " + Wins(g, !smoothLeads);
  if (g.equal > 0) text += ", " + std::to_string(g.equal) + " equal";
  return text;
}

}  // namespace

GroupTally TallyGroup(Scaling scaling, std::span<const PictureVerdict> verdicts) {
  GroupTally g;
  g.scaling = scaling;
  g.count = static_cast<int>(verdicts.size());
  // Starts true for any non-empty group and turns false for good at the first verdict that leaves
  // its robustness open.
  g.robustKnown = !verdicts.empty();
  std::vector<double> gaps;
  for (const PictureVerdict& v : verdicts) {
    // An unknown robustness counts as not robust. The flag is added to the counts below as 1 or 0.
    const bool robust = v.robust.value_or(false);
    g.robustKnown = g.robustKnown && v.robust.has_value();
    switch (v.closer) {
      case CloserMethod::Smooth: ++g.smooth, g.smoothRobust += robust; break;
      case CloserMethod::Stretched: ++g.stretched, g.stretchedRobust += robust; break;
      case CloserMethod::Equal: ++g.equal, g.equalRobust += robust; break;
    }
    gaps.push_back(v.gap);
  }
  if (!gaps.empty()) {
    // Sorting puts the median in the middle. Gaps of -0.01, 0.02, 0.04 and 0.10 give half = 2 and
    // (0.02 + 0.04) / 2 = 0.03; with three gaps the one at index 1 is taken.
    std::sort(gaps.begin(), gaps.end());
    const std::size_t half = gaps.size() / 2;
    g.medianGap = gaps.size() % 2 ? gaps[half] : (gaps[half - 1] + gaps[half]) / 2;
  }
  return g;
}

std::vector<GroupTally> TallyGroups(std::span<const PictureVerdict> verdicts, std::span<const Scaling> scalings) {
  std::vector<GroupTally> groups;
  // This list sets the order of the groups, and so the order of the parts in the sentence.
  for (const Scaling scaling : {Scaling::Reduced, Scaling::Kept, Scaling::Enlarged}) {
    std::vector<PictureVerdict> members;
    // Verdicts and scalings are matched by index; where one list is longer, its surplus is
    // ignored.
    for (std::size_t i = 0; i < verdicts.size() && i < scalings.size(); ++i) {
      if (scalings[i] == scaling) members.push_back(verdicts[i]);
    }
    // Empty groups are dropped, so each tally returned counts at least one picture.
    if (!members.empty()) groups.push_back(TallyGroup(scaling, members));
  }
  return groups;
}

std::string VerdictSentence(std::span<const GroupTally> groups, double margin) {
  std::string sentence;
  for (const GroupTally& g : groups) {
    // Taken before anything is appended, since an empty sentence is what marks the first group.
    const bool first = sentence.empty(), one = g.count == 1;
    std::string label = Label(g.scaling, one);
    if (!first) {
      sentence += "; ";
      // Later parts follow a semicolon and so begin in lower case. The cast to unsigned char is
      // needed because std::tolower is undefined for negative values other than EOF.
      label[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
    }
    sentence += label;
    // The first group says what its count counts; the others follow it.
    if (!one) sentence += " (" + std::to_string(g.count) + (first ? " pictures)" : ")");
    sentence += ": " + (one ? OnePicture(g, margin) : Many(g));
  }
  // No groups leaves the sentence empty, without a lone full stop.
  if (!sentence.empty()) sentence += ".";
  return sentence;
}

}  // namespace velmora::compare
