// What the tool does when it is told to stop: a terminal's interrupt, a hang-up, a polite
// kill. The thumbnails being written are left as they were and their temporary files are
// removed before the program ends by the signal, as it would have without a handler.
#pragma once

namespace velmora::cli {

// Installs the handler for SIGINT, SIGTERM and SIGHUP, except where the signal was ignored
// when the tool started (nohup, a background job), and ignores SIGPIPE: a closed pipe on
// standard output then shows as a write error, which the tool reports and stops on.
void HandleEndingSignals();

}  // namespace velmora::cli
