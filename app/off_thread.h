// Work that may take longer than a frame runs on Qt's thread pool; its result comes back to
// the interface thread through a queued signal, as QFileSystemModel gathers file details.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

namespace velmora::app {

// Runs work() off the interface thread, then done(result) on context's thread. When context
// is destroyed first, done never runs (the work itself finishes in the pool). work must not
// touch widgets and must catch its own failures: result() would rethrow one inside the slot,
// where an exception has nowhere to go.
template <typename Work, typename Done>
void RunOffThread(QObject* context, Work work, Done done) {
  using Result = std::invoke_result_t<Work>;
  auto* watcher = new QFutureWatcher<Result>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
    watcher->deleteLater();
    done(watcher->result());
  });
  watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace velmora::app
