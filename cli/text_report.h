// The plain report: each file's two written paths, a --metrics line per thumbnail, and a
// failure line on standard error in the file's place.
#pragma once

#include "cli/diagnostics.h"
#include "cli/output_stream.h"
#include "cli/report.h"

namespace velmora::cli {

class TextReport : public Report {
 public:
  TextReport(OutputStream& out, Diagnostics& diagnostics) : out_(out), diagnostics_(diagnostics) {}
  void Emit(const FileResult& result) override;

  // "PATH: PSNR 34.12 dB, SSIM 0.9731 against a Mitchell reference in linear light", PSNR
  // "inf" for a thumbnail equal to its reference, and how a transparent source was flattened.
  static std::string QualityLine(const ThumbnailOutcome& thumbnail, bool transparent, bool overBlack);

 private:
  OutputStream& out_;
  Diagnostics& diagnostics_;
};

}  // namespace velmora::cli
