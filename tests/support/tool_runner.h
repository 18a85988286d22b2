// Runs velmora-thumbs as a user's shell would, with its arguments passed as they are (names
// with quotes, newlines or any bytes need no quoting), and collects what it printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

struct ToolOptions {
  enum class Stdout { Pipe, DevFull, Closed };
  Stdout stdoutMode = Stdout::Pipe;
  // Standard error on a pseudo-terminal instead of a pipe (the progress line's condition).
  bool stderrOnTerminal = false;
  // An address-space limit (setrlimit RLIMIT_AS) for the tool.
  std::optional<std::uint64_t> addressSpaceBytes;
  // Run as the user nobody when the tests run as root, so that file modes count. The tool
  // then runs from a copy in the temporary folder: the build tree may lie under a folder
  // that only root can enter (/root, or a 0700 folder from mktemp).
  bool dropRoot = false;
  // A process limit (setrlimit RLIMIT_NPROC) for the tool, set after dropRoot (the limit
  // does not hold for root): 1 lets it start no thread.
  std::optional<std::uint64_t> processLimit;
  // Once standard output has given its first line: this signal is sent to the tool, or the
  // pipe is closed at its reading end (as `| head -1` does).
  std::optional<int> signalAfterFirstLine;
  bool closeStdoutAfterFirstLine = false;
  // An alarm (SIGALRM ends the tool) so that a hang fails the test instead of stalling it.
  unsigned alarmSeconds = 120;
};

struct ToolRun {
  int status = -1;  // the exit status; -1 when the tool did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;  // standard output (empty unless Stdout::Pipe)
  std::string err;  // standard error, or what the terminal received
};

ToolRun RunThumbsTool(const std::vector<std::string>& arguments, const ToolOptions& options = {});

// The user the tool runs as with dropRoot: nobody when the tests run as root, else ourselves.
bool RunningAsRoot();

// Why the user nobody could not run the tool with dropRoot on files in `folder` (a folder
// above the temporary folder closed to other users, as TMPDIR under /root), or nothing when
// it can or when the tests do not run as root. A test skips with this reason.
std::optional<std::string> OtherUserCannotReach(const std::filesystem::path& folder);

}  // namespace velmora::test
