#include "cli/thumbs_tool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/file_maker.h"
#include "cli/html_report.h"
#include "cli/job_runner.h"
#include "cli/json_report.h"
#include "cli/memory_budget.h"
#include "cli/messages.h"
#include "cli/name_quoting.h"
#include "cli/operand_scanner.h"
#include "cli/options.h"
#include "cli/output_stream.h"
#include "cli/page_link.h"
#include "cli/page_target.h"
#include "cli/progress_line.h"
#include "cli/run_verdict.h"
#include "cli/signal_cleanup.h"
#include "cli/system_memory.h"
#include "cli/task_order.h"
#include "cli/text_report.h"
#include "graphics/core/file_write_error.h"
#include "graphics/core/messages.h"

namespace velmora::cli {

namespace {

// --help and --version: the text, and status 1 with a message when it could not be written.
int PrintAndExit(const std::string& text, bool stdoutClosed) {
  errno = 0;
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout) && !stdoutClosed) return 0;
  const int error = stdoutClosed ? EBADF : (errno != 0 ? errno : EIO);
  std::fprintf(stderr, "%s: %s\n", msg::kProgram,
               graphics::msg::Format(msg::kStdoutFailed, std::strerror(error)).c_str());
  return 1;
}

// What standard output shows of a file without --metrics, when the figures were worked out
// for the page alone.
void WithoutFigures(FileResult& result) {
  result.transparent.reset();
  result.verdict.reset();
  for (std::optional<ThumbnailOutcome>* t : {&result.smooth, &result.stretched}) {
    if (*t) {
      (*t)->psnr.reset();
      (*t)->ssim.reset();
      (*t)->seenPsnr.reset();
      (*t)->seenSsim.reset();
    }
  }
  result.otherSizes.clear();
}

}  // namespace

int RunThumbsTool(std::span<const char* const> arguments, const char* version) {
  const bool stdoutClosed = OutputStream::OccupyClosedStandardDescriptors();
  HandleEndingSignals();
  const CommandLine command = ParseCommandLine(arguments);
  switch (command.request) {
    case CommandLine::Request::Help: return PrintAndExit(UsageText(UsableCores()), stdoutClosed);
    case CommandLine::Request::Version:
      return PrintAndExit(std::string(msg::kProgram) + " " + version + "\n", stdoutClosed);
    case CommandLine::Request::UsageError:
      std::fprintf(stderr, "%s: %s\n%s\n", msg::kProgram, command.problem.c_str(), msg::kTryHelp);
      return 2;
    case CommandLine::Request::Run: break;
  }
  const Options& options = command.options;

  OperandScan scan = ScanOperandsAndLeftOut(options.operands, options.recursive);
  std::vector<FileTask>& tasks = scan.tasks;
  OrderTasks(tasks);
  // Before anything is made: a page path forgotten on the command line would otherwise take
  // the place of a picture.
  if (!options.reportPath.empty()) {
    if (const std::optional<std::string> problem = PageTargetProblem(options.reportPath, tasks)) {
      std::fprintf(stderr, "%s: %s\n%s\n", msg::kProgram, problem->c_str(), msg::kTryHelp);
      return 2;
    }
  }
  std::uint64_t totalBytes = 0;
  for (const FileTask& task : tasks) totalBytes += task.bytes;

  ProgressLine progress(ProgressLine::Wanted(options.quiet, tasks.size()) ? stderr : nullptr, tasks.size(), totalBytes);
  Diagnostics diagnostics(progress);
  // A folder of files no picture kind reads would otherwise print nothing at all.
  if (!scan.notRead.empty()) diagnostics.Warning(NotReadWarning(scan.notRead));
  // Results printed to the terminal the progress line is on go above it, not after it.
  const bool resultsOnProgressTerminal = progress.SharesTerminalWith(STDOUT_FILENO);
  OutputStream out(stdout, options.nullTerminated ? '\0' : '\n', diagnostics);
  if (stdoutClosed) out.MarkClosed();
  std::unique_ptr<Report> report;
  if (options.json) {
    report = std::make_unique<JsonReport>(out, diagnostics);
  } else {
    report = std::make_unique<TextReport>(out, diagnostics, compare::DescribePage(options.page));
  }

  // The page needs every file's figures; standard output shows them only with --metrics.
  const bool wantsReport = !options.reportPath.empty();
  std::unique_ptr<HtmlReport> page;
  if (wantsReport) {
    HtmlReportSettings settings;
    settings.path = options.reportPath;
    settings.sizes = PageSizes(options);
    settings.embed = options.embed;
    settings.margin = options.margin;
    settings.tool = std::string(msg::kProgram) + " " + version;
    settings.arguments.assign(arguments.begin(), arguments.end());
    page = std::make_unique<HtmlReport>(std::move(settings));
    page->SetLeftOut(scan.notRead);
  }
  std::vector<int> otherSizes = PageSizes(options);
  otherSizes.erase(otherSizes.begin());  // the written size's figures are those of the files
  // Threads for files beyond the first: one file is made on this thread alone, and a lone file's
  // figures share their own work among them instead.
  const SystemMemory memory = ReadSystemMemory();
  const int jobs = MemoryBudget::ThreadsThatFit(memory, options.jobs > 0 ? options.jobs : UsableCores());
  const int threads =
      tasks.size() > 1 ? std::min<int>(jobs, static_cast<int>(std::min<std::size_t>(tasks.size(), kMaxJobs))) : 0;
  const FileMaker maker(MakerSettings{options.size, options.skipFresh, options.metrics || wantsReport, otherSizes,
                                      options.sweepSizes, threads == 0 ? std::max(1, jobs) : 1, wantsReport,
                                      options.margin, compare::FigureSettings{options.page}});
  MemoryBudget budget(MemoryBudget::LimitFor(memory, threads));
  JobRunner runner(tasks, maker, budget);
  std::size_t failed = 0, skipped = 0, emitted = 0;
  RunVerdict verdict(options.size);
  bool reportFailed = false;
  progress.Show(0, 0);
  runner.Run(
      jobs,
      [&](FileResult&& result) {
        ++emitted;
        if (result.Failed()) ++failed;
        if (result.skipped) ++skipped;
        verdict.Add(result);
        if (resultsOnProgressTerminal) progress.Erase();
        if (page) {
          page->Add(result);
          if (!options.metrics) WithoutFigures(result);
        }
        report->Emit(result);
        if (out.Broken()) runner.RequestStop();
      },
      [&](const JobRunner::Counts& counts) { progress.Show(counts.done, counts.failed, counts.doneBytes); });
  progress.Erase();
  if (page && emitted < tasks.size()) {
    // A run cut short (a closed pipe) would make a page of the files it reached look like
    // the whole collection: the earlier page stays.
    diagnostics.Line(graphics::msg::Format(msg::kReportNotReplaced, options.reportPath.c_str(), tasks.size() - emitted,
                                           tasks.size()));
    reportFailed = true;
  } else if (page) {
    try {
      page->Write();
    } catch (const graphics::FileWriteError& e) {
      diagnostics.Line(graphics::msg::Format(msg::kCannotWriteReport, options.reportPath.c_str(), e.Reason().c_str()));
      reportFailed = true;
    } catch (const std::bad_alloc&) {
      diagnostics.Line(graphics::msg::Format(msg::kCannotWriteReport, options.reportPath.c_str(), msg::kNoMemoryLeft));
      reportFailed = true;
    } catch (const std::exception& e) {
      // A carried thumbnail that could not be read to its end.
      diagnostics.Line(
          graphics::msg::Format(msg::kCannotWriteReport, options.reportPath.c_str(), OneLine(e.what()).c_str()));
      reportFailed = true;
    }
    if (!reportFailed) {
      diagnostics.Line(graphics::msg::Format(msg::kReportWritten, QuoteName(options.reportPath).c_str(),
                                             FileAddress(options.reportPath).c_str()));
    }
  }
  const bool written = out.Close();
  // An interactive run ends with what it did, where the progress line stood.
  if (progress.Active()) {
    diagnostics.Line(ProgressLine::Summary(tasks.size(), failed, skipped, progress.Seconds(), diagnostics.Warnings()));
    if (options.metrics && !verdict.Empty()) diagnostics.Line(verdict.Sentence(options.margin));
  }
  return failed > 0 || reportFailed || !written ? 1 : 0;
}

}  // namespace velmora::cli
