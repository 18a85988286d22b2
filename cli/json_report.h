// --json: one JSON object a line for each file, for scripts. The fields are listed in the
// README ("JSON report").
#pragma once

#include <string>

#include "cli/diagnostics.h"
#include "cli/output_stream.h"
#include "cli/report.h"

namespace velmora::cli {

class JsonReport : public Report {
 public:
  JsonReport(OutputStream& out, Diagnostics& diagnostics) : out_(out), diagnostics_(diagnostics) {}
  // The object's line; a failure's line on standard error as well, as without --json.
  void Emit(const FileResult& result) override;

  // The object of one result, on one line. A name that is not valid UTF-8 is written with
  // each invalid byte replaced by U+FFFD, and its exact bytes follow in base64 in a field
  // of the same name with "_base64" added.
  static std::string Format(const FileResult& result);

 private:
  OutputStream& out_;
  Diagnostics& diagnostics_;
};

}  // namespace velmora::cli
