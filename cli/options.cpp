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

// Kept in step with packaging/velmora-thumbs.1.in and the README's command-line section.
constexpr char kUsage[] =
    "Usage: velmora-thumbs [OPTION]... FILE|FOLDER...\n"
    "\n"
    "Makes the two thumbnails of each picture (.jpg, .png, .gif or .bmp, the letters in any\n"
    "case) and writes them beside it: thumb_<name>.png, resampled by averaging blocks of\n"
    "pixels, and thumb1_<name>.png, stretched by picking pixels. Prints the two written\n"
    "paths of each picture. A FOLDER stands for the regular files with these extensions in\n"
    "it, in byte order of their names, leaving out the tool's own thumb_*.png and\n"
    "thumb1_*.png; a folder without pictures is not an error. Pictures of other kinds in\n"
    "a folder (.jpeg, .tif, .webp, ...) are counted in one warning naming their extensions.\n"
    "\n"
    "  -s, --size N     the length of the thumbnails' longer side, %d to %d (default %d)\n"
    "  -r, --recursive  also the sub-folders of a FOLDER, each at its place in name order;\n"
    "                   symbolic links to folders met there are not followed\n"
    "  -j, --jobs N     make N files at once (default: the processor cores the tool may\n"
    "                   use, here %d); the output is the same as with --jobs 1\n"
    "  -q, --quiet      no progress line (it is shown only when standard error is a\n"
    "                   terminal and there is more than one file; such a run ends with\n"
    "                   a line saying how many files, failures and skipped files it had\n"
    "                   and the time it took)\n"
    "      --skip-fresh leave a picture alone when both its thumbnails are whole regular\n"
    "                   files (not links) of the size asked for, dated exactly as the\n"
    "                   picture was when they were made (the tool dates them so), the\n"
    "                   picture's status unchanged since; its two paths are printed as\n"
    "                   usual and it counts as a success\n"
    "      --json       print one JSON object a line for each file instead of the paths\n"
    "                   (the fields are listed in the README); a name that is not UTF-8\n"
    "                   has U+FFFD for each invalid byte, and its bytes in base64 in a\n"
    "                   field of the same name with _base64 added\n"
    "      --metrics    after each file's two paths, one line for each thumbnail:\n"
    "                     PATH: PSNR 34.12 dB, SSIM 0.9731 against a Mitchell reference\n"
    "                     in linear light\n"
    "                   PSNR is 'inf' for a thumbnail equal to its reference; higher is\n"
    "                   closer. For a picture with transparency the reference is\n"
    "                   flattened as each method flattens it, and the line says how\n"
    "                   (', flattened over black', ', flattened onto white', ', flattened\n"
    "                   over the background colour #RRGGBB', ', flattened through its\n"
    "                   mask onto white', ', its transparent colour kept as it is');\n"
    "                   when the thumbnails enlarge the picture, ', enlarged F times'\n"
    "                   (F: the size over the picture's longer side) follows; for a\n"
    "                   picture with transparency, '; as seen on white: PSNR P dB, SSIM\n"
    "                   S' ends it: against the picture composited on the page (see\n"
    "                   --page), which the verdict goes by. An interactive run ends\n"
    "                   with the verdict in words for reductions, pictures kept at\n"
    "                   their size and enlargements\n"
    "      --margin X   a method is the closer one only when its SSIM is above the\n"
    "                   other's by more than X (default 0.005, at most 4 decimals);\n"
    "                   within it the two are equal\n"
    "      --page '#RRGGBB'\n"
    "                   the colour a transparent picture is seen on (default white)\n"
    "      --report FILE\n"
    "                   also write FILE, one HTML page that shows the run: the verdict\n"
    "                   (each method's median and quartiles of SSIM and PSNR, and on how\n"
    "                   many pictures it is the closer one), a plot of every picture, a\n"
    "                   gallery sorted by the gap between the two methods with a detail\n"
    "                   view, the failures and the files left out; it opens from the disk\n"
    "                   in a browser, with no network; the thumbnails are shown from their\n"
    "                   files by paths relative to FILE. FILE may not be one of the\n"
    "                   run's pictures or thumbnails, nor an existing picture; a run cut\n"
    "                   short leaves an earlier page as it was\n"
    "      --sizes A,B,C\n"
    "                   with --report: the thumbnails are written at size A, as with\n"
    "                   --size A; the page also gives the figures at B, C, ..., made in\n"
    "                   memory (up to %d sizes)\n"
    "      --embed      with --report: the page holds the thumbnails themselves, so that\n"
    "                   the one file can be sent on\n"
    "      --sweep FROM:TO[:STEP]\n"
    "                   write no thumbnails; instead, for every size from FROM to TO\n"
    "                   in steps of STEP (default 10), print both methods' thumbnail\n"
    "                   sizes and figures, made in memory from one decode:\n"
    "                     FILE: 50 px: ScaleImage 50x33 PSNR 34.12 dB SSIM 0.9731,\n"
    "                     StretchDraw 50x33 PSNR 27.80 dB SSIM 0.9012\n"
    "                   (one line, with ', enlarged F times' for an enlargement); the\n"
    "                   figures at a size are those --metrics gives at that size. Not\n"
    "                   with --size, --metrics, --skip-fresh or --report\n"
    "  -0, --null       end each line of standard output with NUL instead of a newline\n"
    "  -h, --help       show this text\n"
    "      --version    print the version\n"
    "\n"
    "Output is in the order of the operands whatever the number of jobs. A file that fails\n"
    "prints 'velmora-thumbs: FILE: message' on standard error in its place and the others\n"
    "go on; a thumbnail that cannot be written gives 'cannot write THUMBNAIL: reason', and\n"
    "an operand that is neither a regular file nor a folder fails without being opened. When\n"
    "two files of one run make the same thumbnails (a.jpg and a.png both make thumb_a.png),\n"
    "they are made one after the other, the later one's are kept, and a warning names both.\n"
    "\n"
    "Memory: the files being made at once share a budget, the least of half the physical\n"
    "memory, the address space left (ulimit -v) and the control group's limit. Each\n"
    "reserves what its reader holds, read from its header (width x height x 4 bytes and\n"
    "its file's size, more for an interlaced PNG, a GIF's frames, a progressive JPEG,\n"
    "--metrics and --sweep), and waits while the others' reservations leave too little;\n"
    "a picture larger than the whole budget is made alone.\n"
    "\n"
    "SIGINT, SIGTERM and SIGHUP end the run at once, leaving every thumbnail whole and no\n"
    "temporary file; a closed pipe on standard output ends it with status 1.\n"
    "\n"
    "Exit status: 0 when every file succeeded, 1 when any failed or standard output could\n"
    "not be written, 2 for a usage error.\n";

std::optional<int> ParseNumber(std::string_view text, int low, int high) {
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
  if (whole.size() + fraction.size() == 0 || whole.size() > 1 || fraction.size() > 4) return std::nullopt;
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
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
    color[i / 2] = static_cast<std::uint8_t>(color[i / 2] * 16 + digit);
  }
  return color;
}

class Parser {
 public:
  explicit Parser(std::span<const char* const> arguments) : arguments_(arguments) {}

  CommandLine Parse() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < arguments_.size() && !Decided();) {
      const std::string_view arg = arguments_[next_++];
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
    if (!Decided() && result_.options.operands.empty()) Fail(msg::kNoOperand);
    if (!Decided()) CheckReportOptions();
    const Options& o = result_.options;
    if (!Decided() && !o.sweepSizes.empty() && (sizeGiven_ || o.metrics || o.skipFresh || !o.reportPath.empty())) {
      Fail(msg::kSweepAlone);
    }
    return result_;
  }

 private:
  bool Decided() const { return result_.request != CommandLine::Request::Run; }
  void Fail(std::string problem) {
    result_.request = CommandLine::Request::UsageError;
    result_.problem = std::move(problem);
  }

  // The value of an option: attached ("--size=120", "-s120") or the next argument.
  std::optional<std::string_view> Value(std::optional<std::string_view> attached) {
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

  // "A,B,C": different sizes, each in the slider's range; the first is the one written.
  void Sizes(std::optional<std::string_view> value) {
    std::vector<int> sizes;
    bool good = value.has_value();
    for (std::string_view rest = value.value_or(""); good;) {
      const std::size_t comma = rest.find(',');
      const auto size = ParseNumber(rest.substr(0, comma), kMinThumbSize, kMaxThumbSize);
      good = size && std::find(sizes.begin(), sizes.end(), *size) == sizes.end();
      if (good) sizes.push_back(*size);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (good) {
      result_.options.sizes = std::move(sizes);
    } else {
      Fail(Format(msg::kSizesList, kMaxThumbSize - kMinThumbSize + 1, kMinThumbSize, kMaxThumbSize));
    }
  }

  void Report(std::optional<std::string_view> value) {
    if (value && !value->empty()) {
      result_.options.reportPath = std::string(*value);
    } else {
      Fail(msg::kReportPath);
    }
  }

  // What the options mean together, once all are read.
  void CheckReportOptions() {
    Options& o = result_.options;
    if (sizeGiven_ && !o.sizes.empty()) return Fail(msg::kSizeAndSizes);
    if (o.reportPath.empty() && !o.sizes.empty()) return Fail(Format(msg::kNeedsReport, "--sizes"));
    if (o.reportPath.empty() && o.embed) return Fail(Format(msg::kNeedsReport, "--embed"));
    if (!o.sizes.empty()) o.size = o.sizes.front();
  }

  // FROM:TO[:STEP], each size within the slider's range.
  void Sweep(std::optional<std::string_view> value) {
    std::optional<int> from, to, step = kDefaultSweepStep;
    if (value) {
      const std::string_view text = *value;
      const std::size_t first = text.find(':');
      const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
      if (first != std::string_view::npos) {
        from = ParseNumber(text.substr(0, first), kMinThumbSize, kMaxThumbSize);
        to = ParseNumber(text.substr(first + 1, second == std::string_view::npos ? second : second - first - 1),
                         kMinThumbSize, kMaxThumbSize);
        if (second != std::string_view::npos) step = ParseNumber(text.substr(second + 1), 1, kMaxThumbSize);
      }
    }
    if (!from || !to || !step || *from > *to) return Fail(Format(msg::kSweepRange, kMinThumbSize, kMaxThumbSize));
    std::vector<int>& sizes = result_.options.sweepSizes;
    sizes.clear();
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
    const auto jobs = value ? ParseNumber(*value, 1, kMaxJobs) : std::nullopt;
    if (jobs) {
      result_.options.jobs = *jobs;
    } else {
      Fail(Format(msg::kJobsRange, kMaxJobs));
    }
  }

  void LongOption(std::string_view text) {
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
      const std::optional<std::string_view> rest =
          i + 1 < letters.size() ? std::optional(letters.substr(i + 1)) : std::nullopt;
      switch (letters[i]) {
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
  bool sizeGiven_ = false;
  CommandLine result_;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) { return Parser(arguments).Parse(); }

std::string UsageText(int defaultJobs) {
  return Format(kUsage, kMinThumbSize, kMaxThumbSize, kDefaultSize, defaultJobs, kMaxThumbSize - kMinThumbSize + 1);
}

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace velmora::cli
