/*
 * Reads the argument list in one pass from left to right, then checks the options that depend on
 * one another. Parser keeps the reading position, so an option that needs a value can take the
 * next argument itself. The outcome gathers in one CommandLine whose request starts as Run;
 * whatever changes the request ends the pass, so the first such argument decides. The strict
 * number, decimal and colour parsers return nullopt for bad text, and the option's own method
 * turns that into its message. The remaining functions give the page's sizes, the filled-in help
 * text and the core count.
 */
#include "cli/options.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/messages.h"
#include "graphics/core/messages.h"
#include "thumbnail/thumb_size.h"

namespace velmora::cli {

namespace {

using graphics::msg::Format;
using thumbnail::kMaxThumbSize;
using thumbnail::kMinThumbSize;

// One screen: what each option does. The manual page (packaging/velmora-thumbs.1.in) holds
// the rest, and the README's command-line section follows both.
constexpr char kUsage[] =
    "Usage: velmora-thumbs [OPTION]... FILE|FOLDER...\n"
    "Makes the two thumbnails of each .jpg, .png, .gif or .bmp picture and writes\n"
    "them beside it: thumb_<name>.png by ScaleImage (averages blocks of pixels) and\n"
    "thumb1_<name>.png by StretchDraw (picks pixels). Prints the two paths of each.\n"
    "A FOLDER stands for its pictures in name order, leaving out the thumbnails.\n"
    "\n"
    "  -s, --size N     the thumbnails' longer side, %d to %d (default %d)\n"
    "  -r, --recursive  also the sub-folders of a FOLDER\n"
    "  -j, --jobs N     make N files at once (default: the cores it may use, %d)\n"
    "  -q, --quiet      no progress line on a terminal\n"
    "      --skip-fresh leave a picture alone when both its thumbnails are fresh\n"
    "      --json       one JSON object a line for each file instead of the paths\n"
    "      --metrics    after each file's paths, each thumbnail's PSNR and SSIM\n"
    "                   against a reference (higher is closer), StretchDraw's\n"
    "                   (thumb1_) first, then ScaleImage's (thumb_)\n"
    "      --margin X   methods within an SSIM gap of X are equal (default 0.005)\n"
    "      --page '#RRGGBB'\n"
    "                   the page transparent pictures are seen on (default white)\n"
    "      --report FILE\n"
    "                   also write FILE, an HTML page of the run: the verdict, a\n"
    "                   plot of every picture, a gallery with a detail view\n"
    "      --sizes A,B,C\n"
    "                   with --report: the page also gives the figures at these\n"
    "                   sizes (up to %d), made in memory; the thumbnail files are\n"
    "                   written at --size all the same\n"
    "      --embed      with --report: the page holds the thumbnails themselves\n"
    "      --sweep FROM:TO[:STEP]\n"
    "                   write nothing; print both methods' figures at every size\n"
    "                   from FROM to TO in steps of STEP (default 10); not with\n"
    "                   --size, --metrics, --skip-fresh or --report\n"
    "  -0, --null       end each line of standard output with NUL, not a newline\n"
    "  -h, --help       show this text\n"
    "      --version    print the version\n"
    "\n"
    "Output keeps the order of the operands whatever the number of jobs. A file\n"
    "that fails prints 'velmora-thumbs: FILE: message' on standard error, and the\n"
    "others go on. Exit status: 0 when every file succeeded, 1 when any failed or\n"
    "standard output could not be written, 2 for a usage error.\n"
    "man velmora-thumbs says more: memory, signals, transparent pictures, two\n"
    "files that make the same thumbnails, and what the page shows.\n";

// Accepts plain digits only: a sign, a space or a trailing letter gives nullopt, while leading
// zeros are let through.
std::optional<int> ParseNumber(std::string_view text, int low, int high) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the multiplication below
  // cannot overflow.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// "0.005", ".01", "1": a decimal from low to high with at most 4 decimals, as the figures
// are printed.
std::optional<double> ParseDecimal(std::string_view text, double high) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Refuses "" and ".", which hold no digit, more than one digit before the point, and more than
  // four after it.
  if (whole.size() + fraction.size() == 0 || whole.size() > 1 || fraction.size() > 4) return std::nullopt;
  // A point must be followed by a digit: "1." is refused although ".01" is taken.
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  // Counted in whole ten-thousandths, so that only the last division rounds: "0.005" adds 0, 0 and
  // 5 * 10, and 50 / 10000.0 is the same double as the literal 0.005.
  int tenThousandths = 0;
  for (const char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    tenThousandths = (c - '0') * 10000;
  }
  int unit = 1000;
  for (const char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    tenThousandths += (c - '0') * unit;
    unit /= 10;
  }
  const double value = tenThousandths / 10000.0;
  // No lower bound is tested, because a sign is refused above and the value cannot be negative.
  if (value > high) return std::nullopt;
  return value;
}

// "#RRGGBB", the letters in either case.
std::optional<compare::PageColor> ParseColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  compare::PageColor color{};
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = text[i + 1];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // Two digits make one channel, the high one first: "1A" gives 1, then 1 * 16 + 10 = 26. This
    // relies on color starting at zero.
    color[i / 2] = static_cast<std::uint8_t>(color[i / 2] * 16 + digit);
  }
  return color;
}

// Reads one argument list. It works on views of the arguments, not copies, so the strings must
// stay alive until Parse returns.
class Parser {
 public:
  explicit Parser(std::span<const char* const> arguments) : arguments_(arguments) {}

  CommandLine Parse() {
    bool optionsEnded = false;
    // The index is advanced in the body and not in the loop header, because Value may take a
    // further argument for an option.
    for (next_ = 0; next_ < arguments_.size() && !Decided();) {
      const std::string_view arg = arguments_[next_++];
      // A lone "-" and an empty argument are operands too, as is everything after "--".
      if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        result_.options.operands.emplace_back(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg.starts_with("--")) {
        LongOption(arg.substr(2));
      } else {
        ShortOptions(arg.substr(1));
      }
    }
    // Each check after the loop first asks Decided, so that --help without an operand stays a help
    // request and an earlier problem keeps its message.
    if (!Decided() && result_.options.operands.empty()) Fail(msg::kNoOperand);
    if (!Decided()) CheckReportOptions();
    const Options& o = result_.options;
    // Sweep stores at least FROM when it succeeds, so a non-empty sweepSizes means that --sweep
    // was given.
    if (!Decided() && !o.sweepSizes.empty() && (sizeGiven_ || o.metrics || o.skipFresh || !o.reportPath.empty())) {
      Fail(msg::kSweepAlone);
    }
    return result_;
  }

 private:
  // True once help, the version or a usage error has been settled on; Run is the only request that
  // lets reading go on.
  bool Decided() const { return result_.request != CommandLine::Request::Run; }
  void Fail(std::string problem) {
    result_.request = CommandLine::Request::UsageError;
    result_.problem = std::move(problem);
  }

  // The value of an option: attached ("--size=120", "-s120") or the next argument.
  std::optional<std::string_view> Value(std::optional<std::string_view> attached) {
    // An attached value counts even when empty: "--size=" hands on "" and is refused, without
    // taking the next argument. A separate value is taken whatever it looks like, so "--size -r"
    // tries "-r" as the number.
    if (attached) return attached;
    if (next_ < arguments_.size()) return std::string_view(arguments_[next_++]);
    return std::nullopt;
  }

  void Size(std::optional<std::string_view> value) {
    sizeGiven_ = true;
    const auto size = value ? ParseNumber(*value, kMinThumbSize, kMaxThumbSize) : std::nullopt;
    if (size) {
      result_.options.size = *size;
      sizeGiven_ = true;
    } else {
      Fail(Format(msg::kSizeRange, kMinThumbSize, kMaxThumbSize));
    }
  }

  // "A,B,C": different sizes, each in the slider's range.
  void Sizes(std::optional<std::string_view> value) {
    std::vector<int> sizes;
    bool good = value.has_value();
    // For "100,120" the first turn reads "100" and cuts up to the comma, the second reads "120",
    // finds no comma and stops. A doubled or trailing comma leaves an empty piece, which
    // ParseNumber refuses.
    for (std::string_view rest = value.value_or(""); good;) {
      const std::size_t comma = rest.find(',');
      const auto size = ParseNumber(rest.substr(0, comma), kMinThumbSize, kMaxThumbSize);
      // A repeated size is refused; MeasureOtherSizes finds its entry by size and counts on the
      // sizes being different.
      good = size && std::find(sizes.begin(), sizes.end(), *size) == sizes.end();
      if (good) sizes.push_back(*size);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (good) {
      result_.options.sizes = std::move(sizes);
    } else {
      // The first figure is the longest list possible, as sizes may not repeat: a range of 50 to
      // 220 has 171 of them.
      Fail(Format(msg::kSizesList, kMaxThumbSize - kMinThumbSize + 1, kMinThumbSize, kMaxThumbSize));
    }
  }

  // An empty path is refused because an empty reportPath means that no page was asked for.
  void Report(std::optional<std::string_view> value) {
    if (value && !value->empty()) {
      result_.options.reportPath = std::string(*value);
    } else {
      Fail(msg::kReportPath);
    }
  }

  // What the options mean together, once all are read.
  void CheckReportOptions() {
    // Runs only after the whole line is read, so --sizes or --embed may stand before --report.
    Options& o = result_.options;
    if (o.reportPath.empty() && !o.sizes.empty()) return Fail(Format(msg::kNeedsReport, "--sizes"));
    if (o.reportPath.empty() && o.embed) return Fail(Format(msg::kNeedsReport, "--embed"));
  }

  // FROM:TO[:STEP], each size within the slider's range.
  void Sweep(std::optional<std::string_view> value) {
    // FROM and TO stay unset when the value or its first colon is missing, and the test below then
    // fails; only the step has a default.
    std::optional<int> from, to, step = kDefaultSweepStep;
    if (value) {
      const std::string_view text = *value;
      const std::size_t first = text.find(':');
      const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
      if (first != std::string_view::npos) {
        from = ParseNumber(text.substr(0, first), kMinThumbSize, kMaxThumbSize);
        // In "100:200:25" the colons are at 3 and 7, so TO is the 7 - 3 - 1 = 3 characters from 4
        // on, "200". Without a second colon it runs to the end.
        to = ParseNumber(text.substr(first + 1, second == std::string_view::npos ? second : second - first - 1),
                         kMinThumbSize, kMaxThumbSize);
        // A third colon ends up in this piece and is refused as a non-digit. The lower limit of 1
        // keeps the loop below moving towards TO.
        if (second != std::string_view::npos) step = ParseNumber(text.substr(second + 1), 1, kMaxThumbSize);
      }
    }
    if (!from || !to || !step || *from > *to) return Fail(Format(msg::kSweepRange, kMinThumbSize, kMaxThumbSize));
    std::vector<int>& sizes = result_.options.sweepSizes;
    // A repeated --sweep replaces the earlier sizes instead of adding to them.
    sizes.clear();
    // TO is included only when a step lands on it: "100:125" with the default step of 10 gives
    // 100, 110 and 120.
    for (int size = *from; size <= *to; size += *step) sizes.push_back(size);
  }

  void Margin(std::optional<std::string_view> value) {
    const auto margin = value ? ParseDecimal(*value, compare::kMaxMargin) : std::nullopt;
    if (margin) {
      result_.options.margin = *margin;
    } else {
      Fail(msg::kMarginRange);
    }
  }

  void Page(std::optional<std::string_view> value) {
    const auto color = value ? ParseColor(*value) : std::nullopt;
    if (color) {
      result_.options.page = *color;
    } else {
      Fail(msg::kPageColor);
    }
  }

  void Jobs(std::optional<std::string_view> value) {
    // Zero is refused here, since a jobs value of 0 in Options stands for the default.
    const auto jobs = value ? ParseNumber(*value, 1, kMaxJobs) : std::nullopt;
    if (jobs) {
      result_.options.jobs = *jobs;
    } else {
      Fail(Format(msg::kJobsRange, kMaxJobs));
    }
  }

  void LongOption(std::string_view text) {
    // Only the first "=" splits, so "--report=a=b.html" names the file "a=b.html".
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const std::optional<std::string_view> attached =
        equals == std::string_view::npos ? std::nullopt : std::optional(text.substr(equals + 1));
    Options& o = result_.options;
    if (name == "size") return Size(Value(attached));
    if (name == "jobs") return Jobs(Value(attached));
    if (name == "sizes") return Sizes(Value(attached));
    if (name == "report") return Report(Value(attached));
    if (name == "sweep") return Sweep(Value(attached));
    if (name == "margin") return Margin(Value(attached));
    if (name == "page") return Page(Value(attached));
    // These options take no value: with one attached, as in "--quiet=yes", they fall through to
    // the unknown-option message.
    if (!attached) {
      if (name == "help") return void(result_.request = CommandLine::Request::Help);
      if (name == "version") return void(result_.request = CommandLine::Request::Version);
      if (name == "recursive") return void(o.recursive = true);
      if (name == "quiet") return void(o.quiet = true);
      if (name == "skip-fresh") return void(o.skipFresh = true);
      if (name == "json") return void(o.json = true);
      if (name == "metrics") return void(o.metrics = true);
      if (name == "null") return void(o.nullTerminated = true);
      if (name == "embed") return void(o.embed = true);
    }
    Fail(Format(msg::kUnknownOption, std::string("--").append(text).c_str()));
  }

  void ShortOptions(std::string_view letters) {
    Options& o = result_.options;
    for (std::size_t i = 0; i < letters.size() && !Decided(); ++i) {
      // What follows the letter in the same argument, or nullopt for the last letter, which makes
      // Value turn to the next argument.
      const std::optional<std::string_view> rest =
          i + 1 < letters.size() ? std::optional(letters.substr(i + 1)) : std::nullopt;
      switch (letters[i]) {
        // Returns instead of going on, because the remaining letters were the value: "-rs120" sets
        // recursive, then size 120.
        case 's': return Size(Value(rest));
        case 'j': return Jobs(Value(rest));
        case 'r': o.recursive = true; break;
        case 'q': o.quiet = true; break;
        case 'h': result_.request = CommandLine::Request::Help; break;
        case '0': o.nullTerminated = true; break;
        default: Fail(Format(msg::kUnknownOption, (std::string("-") + letters[i]).c_str()));
      }
    }
  }

  std::span<const char* const> arguments_;
  std::size_t next_ = 0;
  // Needed because options.size alone cannot tell "--size 200" from the default 200.
  bool sizeGiven_ = false;
  CommandLine result_;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) { return Parser(arguments).Parse(); }

std::vector<int> PageSizes(const Options& options) {
  std::vector<int> sizes{options.size};
  for (const int size : options.sizes) {
    // Only the written size has to be dropped, as Sizes has refused repeats: size 200 with
    // 100,200,150 gives 200, 100, 150.
    if (size != options.size) sizes.push_back(size);
  }
  return sizes;
}

std::string UsageText(int defaultJobs) {
  // The arguments must keep the order of the %d marks in kUsage: the size limits, the default
  // size, the jobs, then the longest --sizes list.
  return Format(kUsage, kMinThumbSize, kMaxThumbSize, kDefaultSize, defaultJobs, kMaxThumbSize - kMinThumbSize + 1);
}

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call can fail, for instance when the kernel's mask is larger than cpu_set_t; the hardware
  // count then serves instead.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  // May be 0 when the count is unknown, hence the fallback to 1.
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace velmora::cli
