// The work of one file: both routines in the button's order, or nothing when --skip-fresh
// finds the thumbnails up to date, then the quality figures when asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/file_result.h"
#include "cli/file_task.h"
#include "compare/figure_settings.h"
#include "compare/figures_tap.h"
#include "compare/picture_verdict.h"
#include "compare/thumbnail_quality.h"
#include "graphics/picture_header.h"

namespace velmora::cli {

using graphics::PictureHeader;
using graphics::ReadPictureHeader;

// The message with each line break of the window's texts ("\r\n") as one space: the tool
// prints every message on one line.
std::string OneLine(std::string message);

// The figures as seen on the page, where the report has them, into the outcome.
void PutSeen(ThumbnailOutcome& outcome, const std::optional<compare::SeenFigures>& seen);

struct MakerSettings {
  int size = 0;
  bool skipFresh = false;
  bool metrics = false;
  std::vector<int> otherSizes;              // --sizes: figures at these sizes too, made in memory
  std::vector<int> sweepSizes;              // --sweep: figures at these sizes, no thumbnail written
  int fileThreads = 1;                      // threads one file's work may use: all of them for a lone file
  bool references = false;                  // each thumbnail's reference kept in the result, for the page
  double margin = compare::kDefaultMargin;  // --margin: the SSIM gap within which the methods are equal
  compare::FigureSettings figures;          // --page: the colour transparent pictures are seen on
};

class FileMaker {
 public:
  // What is known about a file before its work starts, read from headers only.
  struct Prepared {
    graphics::PictureKind kind = graphics::PictureKind::None;
    PictureHeader header;
    bool fresh = false;
    std::uint64_t reserveBytes = 0;  // the memory estimate of the work
  };

  explicit FileMaker(MakerSettings settings) : settings_(settings) {}

  // Cheap: reads the source's header (and with --skip-fresh the thumbnails'). Never throws
  // but for lack of memory.
  Prepared Prepare(const FileTask& task) const;
  // Every failure becomes the result's error; never throws but for lack of memory.
  FileResult Make(const FileTask& task, const Prepared& prepared) const;
  // The result of a task whose Prepare or Make ran out of memory.
  FileResult OutOfMemory(const FileTask& task) const;

  // The file's size, and what reading it holds at most: 4 bytes a pixel of the picture's
  // size (8 for an interlaced PNG), or a JPEG's coefficients kept whole where they are more,
  // and a GIF's frames (which the screen may not contain) with each frame's fixed cost and
  // colour table. With --metrics, whichever is more of that and the figures' 8 bytes a
  // pixel (the picture loaded whole and as RGBA);
  // 12 with other sizes (--sizes), whose thumbnails are made from a converted copy as well.
  // A header that cannot be read counts as its file's size plus kUnknownHeaderBytes.
  static std::uint64_t EstimateBytes(const PictureHeader& header, bool decodes, bool metrics, bool otherSizes = false);
  static constexpr std::uint64_t kUnknownHeaderBytes = std::uint64_t{64} << 20;

 private:
  // With --metrics the tap takes the references from the thumbnails' own decode.
  void MakeBoth(FileResult& result, const std::string& source, compare::FiguresTap* tap) const;
  void Measure(FileResult& result, compare::FiguresTap* tap) const;
  void Sweep(FileResult& result) const;

  MakerSettings settings_;
};

}  // namespace velmora::cli
