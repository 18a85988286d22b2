// Every text velmora-thumbs prints of its own, in one table: the usage, the failure lines it
// adds to the routines' messages, the progress line and the quality line. Code and tests
// quote these constants.
#pragma once

namespace velmora::cli::msg {

inline constexpr char kProgram[] = "velmora-thumbs";

// Usage errors (exit status 2), each followed by kTryHelp.
inline constexpr char kSizeRange[] = "--size takes a number from %d to %d";
inline constexpr char kJobsRange[] = "--jobs takes a number from 1 to %d";
inline constexpr char kUnknownOption[] = "unknown option %s";
inline constexpr char kNoOperand[] = "no picture file given";
inline constexpr char kSizesList[] = "--sizes takes up to %d different sizes from %d to %d, separated by commas";
inline constexpr char kNeedsReport[] = "%s is for the page of --report";
inline constexpr char kReportPath[] = "--report takes the path of the page to write";
inline constexpr char kSweepRange[] =
    "--sweep takes FROM:TO[:STEP], sizes from %d to %d with FROM not above TO, and a STEP of 1 or more";
inline constexpr char kSweepAlone[] =
    "--sweep writes no thumbnails and goes with neither --size, --metrics, --skip-fresh nor --report";
// The page of --report would take the place of a file of the run (a picture, a thumbnail)
// or of a picture.
inline constexpr char kReportOverRunFile[] = "--report would write the page over %s, which this run reads or writes";
inline constexpr char kReportOverPicture[] = "--report would write the page over the picture %s";
inline constexpr char kMarginRange[] = "--margin takes an SSIM gap from 0 to 1, with at most 4 decimals";
inline constexpr char kPageColor[] = "--page takes a colour written #RRGGBB";
inline constexpr char kTryHelp[] = "Try 'velmora-thumbs --help' for more information.";

// A file's failure line: "velmora-thumbs: FILE: <text>".
inline constexpr char kCannotWrite[] = "cannot write %s: %s";  // thumbnail path, the system's reason
// A file operand whose extension names no kind the tool reads; %s is that extension, or kNoExtension.
inline constexpr char kNotAPicture[] = "not a picture this tool reads (%s); it reads .jpg, .png, .gif and .bmp";
inline constexpr char kNoExtension[] = "no extension";
inline constexpr char kOutOfMemory[] = "there is not enough memory to make the thumbnails of this picture";
inline constexpr char kNotRegularFile[] = "not a regular file or folder";
inline constexpr char kCannotReadFolder[] = "cannot read the folder: %s";  // the system's reason
// Two files of one run that make the same thumbnails (a.jpg and a.png both make
// thumb_a.png): the later one's are kept. One short line, so that many of them stay apart
// from the failure lines on a terminal.
inline constexpr char kCollision[] = "warning: %s replaced the thumbnails of %s";

// Files of the folders that no picture kind reads: "12 files not read: .jpeg ×10, .tif ×2".
inline constexpr char kNotRead[] = "warning: %zu files not read: %s";
inline constexpr char kOneNotRead[] = "warning: %zu file not read: %s";
inline constexpr char kNotReadKind[] = "%s \u00d7%zu";  // with kNoExtension for a name without one

// The whole run.
inline constexpr char kStdoutFailed[] = "cannot write to standard output: %s";
inline constexpr char kOutOfMemoryRun[] = "there is not enough memory to go on";

// --metrics: one line per thumbnail after the file's paths, StretchDraw's first; %s the path,
// then its method.
inline constexpr char kQualityLine[] = "%s (%s): PSNR %s dB, SSIM %s against a Mitchell reference in linear light";
// Then how a transparent source was flattened for that thumbnail's reference ("flattened over
// black"), and the factor of an enlargement.
inline constexpr char kQualityBackdrop[] = ", %s";
inline constexpr char kQualityEnlarged[] = ", enlarged %s times";
// Then, for a transparent source, the figures against the picture as a viewer shows it on the
// page ("white" or "#RRGGBB"): those the verdict is given by.
inline constexpr char kQualitySeen[] = "; as seen on %s: PSNR %s dB, SSIM %s";

// --sweep: one line per size; %s the picture, %d the size, then for each method in turn
// (kSweepMethod, joined by ", ") its name with its file's prefix, its size and figures.
inline constexpr char kSweepLine[] = "%s: %d px: %s";
inline constexpr char kSweepMethod[] = "%s %dx%d PSNR %s dB SSIM %s";

// --report: where the page was written, its path and its file:// address, on the run's last
// line but the summary.
inline constexpr char kReportWritten[] = "report: %s (%s)";

// --sweep: the sizes the picture cannot take, left out with one note on standard error in the
// file's place: "velmora-thumbs: FILE: no thumbnails at 50, 60 px: <the routines' message>".
inline constexpr char kSweepLeftOut[] = "no thumbnails at %s px: %s";
inline constexpr char kSweepLeftOutOne[] = "no thumbnail at %s px: %s";

// --report: the page could not be written (the run's figures are lost, status 1).
inline constexpr char kCannotWriteReport[] = "cannot write the report %s: %s";  // path, the system's reason
inline constexpr char kNoMemoryLeft[] = "there is not enough memory";
// A run that ended before every file (a closed pipe on standard output) leaves the page as it
// was: the path, the files not reached and all the run's files.
inline constexpr char kReportNotReplaced[] =
    "the report %s is left as it was: the run ended before %zu of its %zu files";

// The progress line on a terminal, and the line that ends a run on one.
inline constexpr char kProgress[] = "%zu/%zu files, %zu failed, %s pictures/s, %s left";
inline constexpr char kSummary[] = "%zu files, %zu failed, %zu skipped, %s";
inline constexpr char kSummaryWarning[] = "%zu files, %zu failed, %zu warning, %zu skipped, %s";
inline constexpr char kSummaryWarnings[] = "%zu files, %zu failed, %zu warnings, %zu skipped, %s";

}  // namespace velmora::cli::msg
