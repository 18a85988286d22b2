#include "cli/signal_cleanup.h"

#include <cerrno>
#include <csignal>

#include "graphics/core/temporary_file.h"

namespace velmora::cli {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the temporary files, then ends the program by the same signal, so that a shell or
// a parent sees how it ended. A second signal while the first is at work changes nothing.
void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  if (!graphics::RemoveTemporaryFilesOnSignal()) {
    errno = savedErrno;
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // The handler runs with SA_NODEFER, so the signal is not held back: it ends the program now.
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

void HandleEndingSignals() {
  struct sigaction handler {};
  handler.sa_handler = OnEndingSignal;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_NODEFER | SA_RESTART;
  for (const int signal : kEndingSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &handler, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace velmora::cli
