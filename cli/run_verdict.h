// The verdicts of a --metrics run at the size written, gathered for the sentence that ends
// an interactive run: the same words as the report's headline and the window's verdict line.
#pragma once

#include <string>
#include <vector>

#include "cli/file_result.h"
#include "compare/enlargement.h"
#include "compare/picture_verdict.h"

namespace velmora::cli {

class RunVerdict {
 public:
  explicit RunVerdict(int size) : size_(size) {}

  // A file's verdict, when it has one.
  void Add(const FileResult& result);
  bool Empty() const { return verdicts_.empty(); }
  // compare::VerdictSentence of the files added.
  std::string Sentence(double margin) const;

 private:
  int size_;
  std::vector<compare::PictureVerdict> verdicts_;
  std::vector<compare::Scaling> scalings_;
};

}  // namespace velmora::cli
