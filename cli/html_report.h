// --report: one static HTML page that shows a whole run — the verdict, a plot of every
// picture, a gallery sorted by the gap between the two methods, the failures and the files
// left out. The page's HTML, style and script are the project's files in cli/report_page,
// carried in the program; the run's data goes into the page as one JSON block, which the
// script only renders: every figure on the page is worked out here.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/file_result.h"
#include "compare/picture_verdict.h"

namespace velmora::cli {

// What the page spends at most on references without --embed: those of the pictures with the
// largest gap between the methods, the gallery's first, until they take this many bytes, so
// that a page of thousands of pictures stays light. --embed carries every one.
inline constexpr std::size_t kReferenceBudgetBytes = std::size_t{1} << 20;
// Takes the page a piece at a time, in order.
using PagePut = std::function<void(std::string_view)>;

struct HtmlReportSettings {
  std::string path;        // the page to write
  std::vector<int> sizes;  // the written size first, then the others of --sizes
  bool embed = false;      // the thumbnails (and every reference) go into the page as data URIs
  std::size_t referenceBudget = kReferenceBudgetBytes;  // without embed
  double margin = compare::kDefaultMargin;              // the SSIM gap within which the methods are equal
  std::string tool;                                     // "velmora-thumbs 0.4.0"
  std::vector<std::string> arguments;
};

class HtmlReport {
 public:
  explicit HtmlReport(HtmlReportSettings settings) : settings_(std::move(settings)) {}

  // Each file's result, in the order of the output. The thumbnails' references it carries
  // are kept for the page, as PNG, within the budget.
  void Add(const FileResult& result);
  // Files of the folders that were not read because of their extension. Until it is called
  // the page says that the run did not list them, rather than that there were none.
  void SetLeftOut(std::vector<std::string> paths) { leftOut_ = std::move(paths); }
  // Collision warnings, as printed on standard error.
  void AddWarning(std::string text) { warnings_.push_back(std::move(text)); }

  // The run's data as the page's JSON block (the fields are listed in the README).
  std::string Data() const;
  // The whole page.
  std::string Page() const;
  // Writes the page in place of any earlier one, never half-written, as it is made: the
  // thumbnails it carries (--embed) are read and encoded a piece at a time, so that the
  // page is never held in memory. Throws FileWriteError, PictureError (a carried thumbnail
  // that cannot be read to its end) or std::bad_alloc.
  void Write() const;

 private:
  // A measured picture's references as data URIs; the stretched one empty when it is the
  // smooth one's.
  struct References {
    std::string smooth, stretched;
    std::size_t Bytes() const { return smooth.size() + stretched.size(); }
  };
  // The gallery's first order: the larger gap first, then the earlier file.
  struct Candidate {
    double gap = 0;  // its size
    std::size_t index = 0;
    bool operator<(const Candidate& other) const {
      return gap != other.gap ? gap < other.gap : index > other.index;  // the last to show first
    }
  };
  void KeepReferences(const FileResult& result, std::size_t index);
  // The data with each carried thumbnail's number in place of its bytes, and the thumbnails'
  // paths in the order of their numbers.
  std::string Data(std::vector<std::string>& embedded) const;
  std::string Title() const;
  // The page, piece by piece: Page and Write make the same bytes.
  void Render(const PagePut& put) const;

  HtmlReportSettings settings_;
  std::vector<FileResult> results_;
  std::map<std::size_t, References> references_;  // by index in results_
  std::set<Candidate> kept_;                      // the references kept, the last to show first
  std::optional<Candidate> dropped_;              // the first to show of those left out
  std::size_t referenceBytes_ = 0;
  std::unordered_map<std::string, std::string> replacedBy_;  // source -> the later source
  std::optional<std::vector<std::string>> leftOut_;
  std::vector<std::string> warnings_;
};

// The page from its parts: the data must be a JSON text; every "<" in it is escaped so that
// no name in it can end the script block.
std::string FillReportPage(const std::string& title, const std::string& jsonData);

}  // namespace velmora::cli
