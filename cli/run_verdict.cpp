/*
 * Gathers one verdict and one scaling per measured file, at matching indexes, and tallies them
 * only when the sentence is asked for.
 */
#include "cli/run_verdict.h"

#include <algorithm>

#include "compare/verdict_sentence.h"

namespace velmora::cli {

void RunVerdict::Add(const FileResult& result) {
  if (!result.verdict || !result.width || !result.height) return;
  verdicts_.push_back(*result.verdict);
  // The longer side decides the scaling.
  scalings_.push_back(compare::ScalingAt(std::max(*result.width, *result.height), size_));
}

std::string RunVerdict::Sentence(double margin) const {
  return compare::VerdictSentence(compare::TallyGroups(verdicts_, scalings_), margin);
}

}  // namespace velmora::cli
