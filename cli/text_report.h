// The plain report: each file's two written paths, a --metrics line per thumbnail, and a
// failure line on standard error in the file's place.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "cli/diagnostics.h"
#include "cli/output_stream.h"
#include "cli/report.h"
#include "compare/method_facts.h"

namespace velmora::cli {

class TextReport : public Report {
 public:
  // page: how the figures as seen name the page ("white").
  TextReport(OutputStream& out, Diagnostics& diagnostics, std::string page = "white")
      : out_(out), diagnostics_(diagnostics), page_(std::move(page)) {}
  void Emit(const FileResult& result) override;

  // "PATH (ScaleImage): PSNR 34.12 dB, SSIM 0.9731 against a Mitchell reference in linear
  // light", PSNR "inf" for a thumbnail equal to its reference, then how a transparent source
  // was flattened (", flattened over black"), unless enlargedBy is empty the factor of an
  // enlargement (", enlarged 4.40 times"), and the figures as seen on the page ("; as seen on
  // white: PSNR 18.20 dB, SSIM 0.8123").
  static std::string QualityLine(compare::Method method, const ThumbnailOutcome& thumbnail,
                                 const std::string& enlargedBy, const std::string& page = "white");
  // --sweep: "FILE: 50 px: StretchDraw (thumb1_) 50x33 PSNR 27.80 dB SSIM 0.9012, ScaleImage
  // (thumb_) 50x33 PSNR 34.12 dB SSIM 0.9731", and ", enlarged 1.25 times" for an enlargement
  // of the picture's width x height.
  static std::string SweepLine(const std::string& source, int width, int height, const SweepRow& row);

 private:
  OutputStream& out_;
  Diagnostics& diagnostics_;
  std::string page_;
};

}  // namespace velmora::cli
