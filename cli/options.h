// The command line of velmora-thumbs: what it asks for, and the usage text that says so.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "compare/figure_settings.h"
#include "compare/picture_verdict.h"

namespace velmora::cli {

inline constexpr int kDefaultSize = 200;
inline constexpr int kMaxJobs = 1024;
inline constexpr int kDefaultSweepStep = 10;

struct Options {
  int size = kDefaultSize;
  bool recursive = false;
  int jobs = 0;  // 0: as many as the processor cores this process may use
  bool quiet = false;
  bool skipFresh = false;
  bool json = false;
  bool metrics = false;
  bool nullTerminated = false;  // -0: each line of standard output ends with NUL
  // --report FILE: the page that shows the run's figures; empty when not asked for.
  std::string reportPath;
  // --sizes A,B,C: the page also shows the figures at these sizes, made in memory; the
  // thumbnails are written at size whatever the list holds. Empty without --sizes.
  std::vector<int> sizes;
  bool embed = false;  // --embed: the page carries the thumbnails themselves
  // --sweep FROM:TO[:STEP]: the sizes whose figures are worked out, no thumbnail file written.
  std::vector<int> sweepSizes;
  // --margin X: the SSIM gap a method must exceed to be the closer one.
  double margin = compare::kDefaultMargin;
  // --page '#RRGGBB': the colour transparent pictures are seen on.
  compare::PageColor page = compare::kWhitePage;
  std::vector<std::string> operands;
};

struct CommandLine {
  enum class Request { Run, Help, Version, UsageError };
  Request request = Request::Run;
  Options options;
  std::string problem;  // for UsageError: what was wrong, without the program's name
};

// GNU-style: options and operands in any order until "--"; short options may be grouped
// ("-rq"), and a short option's value may follow it directly ("-s120", "-j2"); a long
// option's value may follow "=" ("--size=120"). The first problem, --help or --version met
// from the left decides.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// The sizes of the page's figures: the written size first, then those of --sizes that differ
// from it, in their order.
std::vector<int> PageSizes(const Options& options);

// The --help text; the default number of jobs is filled in.
std::string UsageText(int defaultJobs);

// The processor cores this process may run on (its affinity), at least 1.
int UsableCores();

}  // namespace velmora::cli
