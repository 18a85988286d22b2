#include "compare_window.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "compare_texts.h"
#include "comparison_files.h"
#include "difference_pane.h"
#include "flicker_pane.h"
#include "form_font.h"
#include "graphics/picture.h"
#include "image.h"
#include "off_thread.h"
#include "picture_view.h"
#include "rgb_image_conversion.h"
#include "shared_zoom.h"
#include "thumbnail/thumbnail.h"
#include "thumbnail_pane.h"

namespace velmora::app {
namespace {

// Figures that come back sooner are shown without a progress bar flashing up first.
constexpr int kProgressDelayMs = 100;

QString KindName(const QString& sourcePicture) {
  const char* name = graphics::KindName(thumbnail::ChoosePictureKind(QFile::encodeName(sourcePicture).toStdString()));
  return name ? QString::fromUtf8(name) : QStringLiteral("?");
}

// A failure's text for the window, off the interface thread: with no memory left even for
// the text, one short enough to fit a string's own buffer. An exception that left the work
// would end the program when its result is taken.
std::string ErrorText(const std::exception& error) noexcept {
  try {
    return error.what();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  }
}

QString SizeText(QSize size, const QString& between) {
  if (!size.isValid()) return QStringLiteral("?") + between + QStringLiteral("?");
  return QString::number(size.width()) + between + QString::number(size.height());
}

QToolButton* ToolButton(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(tip);
  button->setFocusPolicy(Qt::NoFocus);  // the keyboard stays with the pictures
  return button;
}

}  // namespace

QString CompareWindowTitle(const QString& sourcePicture, QSize sourceSize, int thumbSize, const QString& caption) {
  return QStringLiteral("%1 \u2014 %2 \u2014 %3 px \u2014 %4")
      .arg(QFileInfo(sourcePicture).fileName(), SizeText(sourceSize, QStringLiteral("\u00d7")))
      .arg(thumbSize)
      .arg(caption);
}

CompareWindow::CompareWindow(QWidget* parent, const QString& applicationCaption)
    : QWidget(parent, Qt::Window),
      applicationCaption_(applicationCaption),
      measure_(MeasureComparisonThumbnails),
      zoom_(new SharedZoom(this)),
      info_(new QLabel(this)),
      note_(new QLabel(this)),
      zoomLevel_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      stretchedPane_(new ThumbnailPane(QString::fromUtf8(text::kStretchDraw), zoom_, this)),
      smoothPane_(new ThumbnailPane(QString::fromUtf8(text::kScaleImage), zoom_, this)),
      flicker_(new FlickerPane(zoom_, this)),
      difference_(new DifferencePane(zoom_, this)),
      readOut_(new QLabel(this)) {
  setFont(FormFont(11, false));
  info_->setFont(FormFont(13, true));
  info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  note_->setWordWrap(true);
  note_->hide();
  progress_->setRange(0, 0);  // working, for an unknown time
  progress_->setTextVisible(false);
  progress_->setFixedWidth(160);
  progress_->setToolTip(QString::fromUtf8(text::kMeasuring));
  progress_->hide();
  readOut_->setFrameShape(QFrame::StyledPanel);
  readOut_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  readOut_->setText(PixelReadOut(std::nullopt, pictures_));

  auto* zoomOut = ToolButton(QStringLiteral("\u2212"), QStringLiteral("Zoom out (\u2212 or Ctrl+wheel)"), this);
  auto* zoomIn = ToolButton(QStringLiteral("+"), QStringLiteral("Zoom in (+ or Ctrl+wheel)"), this);
  auto* fit = ToolButton(QString::fromUtf8(text::kFit), QStringLiteral("Fit the panes (0)"), this);
  auto* oneToOne =
      ToolButton(QString::fromUtf8(text::kOneToOne), QStringLiteral("One device pixel per picture pixel (1)"), this);
  connect(zoomOut, &QToolButton::clicked, zoom_, qOverload<>(&SharedZoom::ZoomOut));
  connect(zoomIn, &QToolButton::clicked, zoom_, qOverload<>(&SharedZoom::ZoomIn));
  connect(fit, &QToolButton::clicked, zoom_, &SharedZoom::Fit);
  connect(oneToOne, &QToolButton::clicked, zoom_, [this] { zoom_->SetZoom(1); });
  zoomLevel_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("32\u00d7 (fit)")) + 4);
  zoomLevel_->setAlignment(Qt::AlignCenter);
  connect(zoom_, &SharedZoom::Changed, this, &CompareWindow::ShowZoom);

  auto* tools = new QHBoxLayout;
  tools->addWidget(zoomOut);
  tools->addWidget(zoomLevel_);
  tools->addWidget(zoomIn);
  tools->addWidget(fit);
  tools->addWidget(oneToOne);
  tools->addSpacing(12);
  tools->addWidget(new QLabel(QString::fromUtf8(text::kZoomHint), this));
  tools->addStretch(1);
  tools->addWidget(progress_);

  // Four panes of one size, so that they show the same region at the same zoom.
  auto* panes = new QGridLayout;
  panes->setSpacing(10);
  panes->addWidget(stretchedPane_, 0, 0);
  panes->addWidget(smoothPane_, 0, 1);
  panes->addWidget(flicker_, 1, 0);
  panes->addWidget(difference_, 1, 1);
  for (int i = 0; i < 2; ++i) {
    panes->setColumnStretch(i, 1);
    panes->setRowStretch(i, 1);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(6);
  layout->addWidget(info_);
  layout->addWidget(note_);
  layout->addLayout(tools);
  layout->addLayout(panes, 1);
  layout->addWidget(readOut_);

  for (PictureView* view : {stretchedPane_->View(), smoothPane_->View(), flicker_->View(), difference_->View()}) {
    connect(view, &PictureView::PointerMoved, this, &CompareWindow::ShowReadOut);
    connect(view, &PictureView::FlickerHeld, flicker_, &FlickerPane::Hold);
    connect(view, &PictureView::FlickerToggled, flicker_, &FlickerPane::Toggle);
  }
  // Columns and rows of one size and one header height for all panes, so that their
  // pictures are of one size.
  int paneWidth = 0, paneHeight = 0;
  for (QWidget* pane : std::initializer_list<QWidget*>{stretchedPane_, smoothPane_, flicker_, difference_}) {
    paneWidth = std::max(paneWidth, pane->minimumSizeHint().width());
    paneHeight = std::max(paneHeight, pane->minimumSizeHint().height());
  }
  for (int i = 0; i < 2; ++i) {
    panes->setColumnMinimumWidth(i, paneWidth);
    panes->setRowMinimumHeight(i, paneHeight);
  }
  int headerHeight = 0;
  for (QWidget* header : {stretchedPane_->Header(), smoothPane_->Header(), flicker_->Header(), difference_->Header()}) {
    headerHeight = std::max(headerHeight, header->sizeHint().height());
  }
  for (QWidget* header : {stretchedPane_->Header(), smoothPane_->Header(), flicker_->Header(), difference_->Header()}) {
    header->setFixedHeight(headerHeight);
  }
  // The keys act on the pictures: the flicker pane has the focus from the start.
  flicker_->View()->setFocus();
  resize(1000, 760);
  ShowZoom();
}

void CompareWindow::ShowComparison(const Comparison& comparison) {
  // The files are read off the interface thread (an open can wait, a swapped file can be
  // huge); the figures are shown as pending meanwhile. A newer comparison replaces one whose
  // files are still being read.
  const int request = ++filesRequest_;
  readingFiles_ = true;
  for (ThumbnailPane* pane : {stretchedPane_, smoothPane_}) pane->SetFiguresText(QString::fromUtf8(text::kMeasuring));
  RunOffThread(
      this,
      [comparison] {
        try {
          return ReadComparisonFiles(comparison);
        } catch (const std::exception&) {
          // Only a lack of memory gets here (ReadComparisonFiles catches its readers'
          // failures); the literal needs none.
          ComparisonFiles failed;
          failed.error = QStringLiteral("out of memory");
          return failed;
        }
      },
      [this, comparison, request](const ComparisonFiles& files) {
        if (request != filesRequest_) return;
        readingFiles_ = false;
        ShowFiles(comparison, files);
      });
}

void CompareWindow::ShowFiles(const Comparison& comparison, const ComparisonFiles& files) {
  shownKey_ = files.key;
  const QSize sourceSize = files.sourceSize;
  setWindowTitle(CompareWindowTitle(comparison.sourcePicture, sourceSize, comparison.thumbSize, applicationCaption_));
  info_->setText(QStringLiteral("%1 \u00b7 %2 \u00b7 %3 px")
                     .arg(QFileInfo(comparison.sourcePicture).fileName(), KindName(comparison.sourcePicture),
                          SizeText(sourceSize, QStringLiteral(" \u00d7 "))));

  // The thumbnails as their files hold them, like the main window's views.
  const QImage stretched = files.stretched, smooth = files.smooth;
  note_->hide();
  if (!files.error.isEmpty()) {
    note_->setText(QString::fromUtf8(text::kThumbnailsFailed).arg(files.error));
    note_->show();
  }
  stretchedPane_->SetThumbnail(stretched, files.stretchedBytes);
  smoothPane_->SetThumbnail(smooth, files.smoothBytes);
  for (ThumbnailPane* pane : {stretchedPane_, smoothPane_}) pane->SetReference({});
  flicker_->SetThumbnails(stretched, smooth);
  flicker_->SetReferences({}, {});
  if (stretched.isNull() || smooth.isNull()) {
    difference_->Clear();
  } else {
    difference_->SetThumbnails(ToRgbImage(stretched), ToRgbImage(smooth));
  }
  zoom_->SetPictureSize(std::max(stretched.width(), smooth.width()), std::max(stretched.height(), smooth.height()));

  pictures_ = {stretched, smooth, {}, {}, false};
  ShowReadOut(pointer_);
  if (stretched.isNull() || smooth.isNull()) {
    measuring_ = false;
    progress_->hide();
    for (ThumbnailPane* pane : {stretchedPane_, smoothPane_}) pane->SetFiguresText({});
    return;
  }
  if (figures_ && figuresKey_ == shownKey_) {
    measuring_ = false;
    ShowFigures(*figures_);  // the same comparison again: its figures are known
  } else {
    RequestFigures({comparison, shownKey_});
  }
}

void CompareWindow::RequestFigures(const Measurement& measurement) {
  ShowFiguresPending();
  if (running_) {
    waiting_ = measurement;
  } else {
    StartMeasuring(measurement);
  }
}

void CompareWindow::ShowFiguresPending() {
  measuring_ = true;
  for (ThumbnailPane* pane : {stretchedPane_, smoothPane_}) pane->SetFiguresText(QString::fromUtf8(text::kMeasuring));
  QTimer::singleShot(kProgressDelayMs, this, [this, key = shownKey_] {
    if (key == shownKey_ && measuring_) progress_->show();
  });
}

void CompareWindow::StartMeasuring(const Measurement& measurement) {
  running_ = true;
  RunOffThread(
      this,
      [measure = measure_, source = QFile::encodeName(measurement.comparison.sourcePicture).toStdString(),
       smooth = measurement.comparison.smoothPath, stretched = measurement.comparison.stretchedPath] {
        FiguresOutcome outcome;
        try {
          outcome.report = measure(source, smooth, stretched);
        } catch (const std::exception& error) {
          outcome.report.reset();
          outcome.error = ErrorText(error);
        }
        return outcome;
      },
      [this, key = measurement.key](const FiguresOutcome& outcome) {
        running_ = false;
        figures_ = outcome;
        figuresKey_ = key;
        if (key == shownKey_) {  // else a newer comparison is shown by now
          measuring_ = false;
          progress_->hide();
          ShowFigures(outcome);
        }
        if (waiting_) {
          const Measurement next = *std::exchange(waiting_, std::nullopt);
          if (next.key != figuresKey_) StartMeasuring(next);
        }
      });
}

void CompareWindow::ShowFigures(const FiguresOutcome& outcome) {
  if (!outcome.report) {
    const QString text = QString::fromUtf8(text::kFiguresFailed).arg(QString::fromStdString(outcome.error));
    for (ThumbnailPane* pane : {stretchedPane_, smoothPane_}) pane->SetFiguresText(text);
    return;
  }
  const compare::QualityReport& report = *outcome.report;
  stretchedPane_->SetFigures(report.stretched.psnr, report.stretched.ssim);
  smoothPane_->SetFigures(report.smooth.psnr, report.smooth.ssim);
  const QImage stretchedReference = ToQImage(report.stretched.reference);
  const QImage smoothReference = ToQImage(report.smooth.reference);
  stretchedPane_->SetReference(stretchedReference);
  smoothPane_->SetReference(smoothReference);
  flicker_->SetReferences(stretchedReference, smoothReference);
  if (report.sourceHasTransparency) {
    note_->setText(QString::fromUtf8(text::kTransparentSource));
    note_->show();
  }
  pictures_.stretchedReference = stretchedReference;
  pictures_.smoothReference = smoothReference;
  pictures_.referencesDiffer = report.sourceHasTransparency || stretchedReference.size() != smoothReference.size();
  ShowReadOut(pointer_);
}

void CompareWindow::ShowReadOut(std::optional<PixelPoint> pixel) {
  pointer_ = pixel;
  readOut_->setText(PixelReadOut(pixel, pictures_));
}

void CompareWindow::ShowZoom() {
  const ZoomGeometry& geometry = zoom_->Geometry();
  QString level = QString::number(geometry.Zoom()) + QStringLiteral("\u00d7");
  if (geometry.Fitting()) level += QStringLiteral(" (fit)");
  zoomLevel_->setText(level);
}

void CompareWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace velmora::app
