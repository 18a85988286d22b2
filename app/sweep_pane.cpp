/*
 * Works out the figures for a range of thumbnail sizes on a background thread and shows them in
 * the chart as they arrive. SetSource on an open pane, or opening the pane later, leads to Start,
 * which makes one Shared block held by both the pane and its worker. The worker appends to that
 * block under its mutex and touches no widget; Poll, run by a timer on the interface thread,
 * copies the block out and hands the points to the chart. A sweep is dropped by setting its
 * cancelled flag and letting go of the pane's pointer, without waiting for the worker.
 */
#include "sweep_pane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "compare/enlargement.h"
#include "compare/size_sweep.h"
#include "compare_texts.h"
#include "form_font.h"
#include "thumbnail/thumb_size.h"
#include "wrapped_text.h"

namespace velmora::app {
namespace {

// Points are taken over from the worker this often while a sweep runs.
constexpr int kPollMs = 40;

// Thrown from the sweep's callback to end a sweep nobody waits for any more.
struct SweepCancelled {};

// An infinite PSNR becomes a bare infinity sign without the unit; a finite one gets two decimals,
// so 25.368 reads "25.37 dB".
QString Decibels(double psnr) {
  return std::isinf(psnr) ? QStringLiteral("\u221e") : QString::number(psnr, 'f', 2) + QStringLiteral(" dB");
}

}  // namespace

// What the worker and the pane share: the points so far, and whether the sweep ended.
namespace {

// The chart shows the figures, not the verdict: no further references.
compare::FigureSettings ChartFigures() {
  compare::FigureSettings settings;
  settings.furtherReferences = false;
  return settings;
}

}  // namespace

// The mutex guards all the members but cancelled, which is atomic because the pane sets it and the
// worker reads it without locking.
struct SweepPane::Shared {
  std::mutex mutex;
  std::vector<SweepPoint> points;
  bool finished = false;
  std::string error;
  std::vector<int> leftOut;  // sizes the picture cannot take
  std::string leftOutReason;
  std::atomic<bool> cancelled{false};
};

QString SweepReadOut(const SweepPoint& p) {
  QString text = QStringLiteral("%1 px:").arg(p.size);
  for (const compare::MethodFacts& m : compare::kMethods) {
    const bool smooth = m.method == compare::Method::ScaleImage;
    // The first placeholder is empty for the first method and ";" for a later one, which puts the
    // separator straight after the previous figures and leaves no stray one at the end.
    text += QStringLiteral("%1 %2 SSIM %3 \u00b7 PSNR %4")
                .arg(m.method == compare::kMethods.front().method ? QString() : QStringLiteral(";"),
                     QString::fromUtf8(m.name), QString::number(smooth ? p.smoothSsim : p.stretchedSsim, 'f', 4),
                     Decibels(smooth ? p.smoothPsnr : p.stretchedPsnr));
  }
  if (p.enlarges) text += QStringLiteral(" \u00b7 enlarged");
  return text;
}

// The result is ascending and free of duplicates: 125 is inserted between 120 and 130, 120 adds
// nothing, and a size outside the thumbnail range, such as 0, is ignored.
std::vector<int> SweepPane::SweepSizes(int viewedSize) {
  std::vector<int> sizes;
  for (int size = thumbnail::kMinThumbSize; size <= thumbnail::kMaxThumbSize; size += 10) sizes.push_back(size);
  if (viewedSize >= thumbnail::kMinThumbSize && viewedSize <= thumbnail::kMaxThumbSize &&
      !std::binary_search(sizes.begin(), sizes.end(), viewedSize)) {
    sizes.insert(std::upper_bound(sizes.begin(), sizes.end(), viewedSize), viewedSize);
  }
  return sizes;
}

// chart_ takes body_ as its parent, so body_ must stay declared before chart_ in the class:
// members are initialised in the order of declaration.
SweepPane::SweepPane(QWidget* parent)
    : QWidget(parent),
      open_(new QToolButton(this)),
      body_(new QWidget(this)),
      chart_(new SweepChart(body_)),
      psnr_(new QCheckBox(QString::fromUtf8(text::kSweepShowPsnr), this)),
      status_(new QLabel(this)),
      readOut_(new QLabel(this)),
      poll_(new QTimer(this)) {
  // Alt and the caption's first letter open and close it.
  open_->setText(QStringLiteral("&") + QString::fromUtf8(text::kSweepCaption));
  open_->setFont(FormFont(13, true));
  open_->setCheckable(true);
  open_->setAutoRaise(true);
  open_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  open_->setArrowType(Qt::RightArrow);
  open_->setToolTip(WrappedText(QString::fromUtf8(text::kSweepOpenToolTip)));
  // Clicks and setChecked both arrive here, so the button's checked state is the one record of
  // whether the pane is open.
  connect(open_, &QToolButton::toggled, this, &SweepPane::SetOpen);
  chart_->setToolTip(WrappedText(QString::fromUtf8(text::kSweepToolTip)));
  readOut_->setText(QString::fromUtf8(text::kSweepHint));
  readOut_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connect(psnr_, &QCheckBox::toggled, chart_, [this](bool on) { chart_->ShowPsnr(on); });
  chart_->OnHover([this](std::optional<SweepPoint> point) { ShowReadOut(point); });
  poll_->setInterval(kPollMs);
  connect(poll_, &QTimer::timeout, this, &SweepPane::Poll);

  auto* header = new QHBoxLayout;
  header->addWidget(open_);
  header->addWidget(status_);
  header->addStretch(1);
  header->addWidget(psnr_);
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(2);
  body->addWidget(chart_, 1);
  body->addWidget(readOut_);
  // The button starts unchecked and emits no toggled for that, so the closed state has to be set
  // by hand. The PSNR box sits in the header, outside body_, and is hidden separately.
  body_->hide();
  psnr_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addLayout(header);
  layout->addWidget(body_);
  // Closed, of its header's height; open, it takes its room from the pictures above, which
  // share the window with it, while it fills.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Asks the body itself rather than the pane, so the answer does not depend on whether the body is
// visible now.
int SweepPane::OpenedExtraHeight() const { return layout()->spacing() + body_->minimumSizeHint().height(); }

int SweepPane::OpenedPreferredExtraHeight() const { return layout()->spacing() + body_->sizeHint().height(); }

// Does not wait for the worker, which uses only its own Shared block and its copies of the path
// and sizes, and so may outlive the pane.
SweepPane::~SweepPane() {
  if (running_) running_->cancelled = true;
}

bool SweepPane::IsOpen() const { return open_->isChecked(); }

void SweepPane::SetOpen(bool open) {
  // setChecked emits toggled, which calls this again with the button already matching; the rest
  // then runs once, in that inner call.
  if (open_->isChecked() != open) return open_->setChecked(open);  // comes back through toggled
  open_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  body_->setVisible(open);
  psnr_->setVisible(open);
  setSizePolicy(QSizePolicy::Preferred, open ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  // started_ keeps a pane that is closed and reopened from repeating the sweep for the same
  // source.
  if (open && !started_ && !sourcePath_.empty()) Start();
}

void SweepPane::SetSource(const std::string& sourcePath, int viewedSize) {
  // Has to come first: Clear empties the path and both marks that the next lines set, and drops
  // the sweep of the previous source.
  Clear();
  sourcePath_ = sourcePath;
  viewedSize_ = viewedSize;
  chart_->SetFilesSize(viewedSize);
  chart_->SetShownSize(viewedSize);
  if (IsOpen()) Start();
}

void SweepPane::Clear() {
  sourcePath_.clear();
  started_ = false;
  if (running_) running_->cancelled = true;
  // From here on a late result of the old worker lands in a block the pane no longer reads, so it
  // cannot mix with the next source's points.
  running_.reset();
  poll_->stop();
  chart_->SetPoints({});
  chart_->SetFilesSize(0);
  chart_->SetShownSize(0);
  status_->clear();
}

void SweepPane::Start() {
  started_ = true;
  status_->setText(QString::fromUtf8(text::kSweepWorking));
  // A new block for each sweep, since a cancelled worker may still be writing to the previous one.
  auto shared = std::make_shared<Shared>();
  running_ = shared;
  // The worker owns its share; the pane lets go of it when it starts another sweep or goes.
  (void)QtConcurrent::run([shared, sourcePath = sourcePath_, sizes = SweepSizes(viewedSize_)] {
    // Cancellation and standard exceptions are both caught inside the task, so that finished is
    // still set afterwards and a pane that is polling can stop.
    try {
      // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1
      // in the last arguments.
      compare::SweepSizes(
          sourcePath, sizes,
          [&](int size, const compare::QualityReport& report) {
            // Checked only when a size's report comes in, so a cancelled sweep does not stop in
            // the middle of a size.
            if (shared->cancelled) throw SweepCancelled{};
            const SweepPoint point{
                size,
                report.smooth.ssim,
                report.stretched.ssim,
                report.smooth.psnr,
                report.stretched.psnr,
                compare::Enlarges(compare::ThumbnailScale(report.sourceWidth, report.sourceHeight, size))};
            const std::lock_guard lock(shared->mutex);
            // The order of arrival does not matter, as the chart sorts its points by size.
            shared->points.push_back(point);
          },
          // A size the picture cannot take is left out of the chart, with one note.
          [&](int size, const std::string& message) {
            const std::lock_guard lock(shared->mutex);
            shared->leftOut.push_back(size);
            if (shared->leftOutReason.empty()) shared->leftOutReason = message;
          },
          static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), ChartFigures());
    } catch (const SweepCancelled&) {
    } catch (const std::exception& error) {
      // This lock ends with the handler; the one below takes the same mutex again, which would
      // deadlock if it were still held.
      const std::lock_guard lock(shared->mutex);
      shared->error = error.what();
    }
    // Set last, so that when Poll sees finished, the points, errors and sizes left out copied with
    // it are complete.
    const std::lock_guard lock(shared->mutex);
    shared->finished = true;
  });
  poll_->start();
}

void SweepPane::Poll() {
  if (!running_) return poll_->stop();
  std::vector<SweepPoint> points;
  bool finished = false;
  std::string error, leftOutReason;
  std::vector<int> leftOut;
  {
    // Held only while copying; the chart is updated after the release, so painting never holds up
    // the worker.
    const std::lock_guard lock(running_->mutex);
    points = running_->points;
    finished = running_->finished;
    error = running_->error;
    leftOut = running_->leftOut;
    leftOutReason = running_->leftOutReason;
  }
  // Must be read before the points are moved into the chart.
  const bool none = points.empty();
  chart_->SetPoints(std::move(points));
  if (!finished) return;
  // An error that ended the sweep takes precedence over sizes left out. If only sizes were left
  // out, say 210 and 220, the status lists "210, 220" with the first reason; if no point came
  // through at all, that reason is shown as a failure.
  if (error.empty() && !leftOut.empty()) {
    QStringList sizes;
    for (const int size : leftOut) sizes << QString::number(size);
    // With no size left at all there are no figures, for that reason.
    error = none ? leftOutReason : std::string();
    status_->setText(none ? QString::fromUtf8(text::kSweepFailed).arg(QString::fromStdString(error))
                          : QString::fromUtf8(text::kSweepLeftOut)
                                .arg(sizes.join(QStringLiteral(", ")), QString::fromStdString(leftOutReason)));
  } else {
    // Without an error this clears the working text; with one, the points that did arrive stay in
    // the chart.
    status_->setText(error.empty() ? QString()
                                   : QString::fromUtf8(text::kSweepFailed).arg(QString::fromStdString(error)));
  }
  // Makes Running() false; started_ stays true, so reopening does not start over.
  running_.reset();
  poll_->stop();
}

// No point, as when the pointer leaves the chart, brings the hint back.
void SweepPane::ShowReadOut(std::optional<SweepPoint> point) {
  readOut_->setText(point ? SweepReadOut(*point) : QString::fromUtf8(text::kSweepHint));
}

}  // namespace velmora::app
