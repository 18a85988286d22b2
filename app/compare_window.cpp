#include "compare_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "compare/enlargement.h"
#include "compare/flattening.h"
#include "compare/size_sweep.h"
#include "compare_keys.h"
#include "compare_texts.h"
#include "comparison_files.h"
#include "difference_pane.h"
#include "flicker_pane.h"
#include "form_font.h"
#include "graphics/picture.h"
#include "image.h"
#include "off_thread.h"
#include "picture_notes_text.h"
#include "picture_view.h"
#include "rgb_image_conversion.h"
#include "shared_zoom.h"
#include "sweep_pane.h"
#include "thumbnail/thumbnail.h"
#include "thumbnail_pane.h"
#include "verdict.h"
#include "wrapped_text.h"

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

// "a.png · PNG · 40 × 30 px", and " · enlarged 5.00×" when the thumbnails enlarge the picture.
QString InfoLineText(const Comparison& comparison, QSize sourceSize) {
  QString line = QStringLiteral("%1 \u00b7 %2 \u00b7 %3 px")
                     .arg(QFileInfo(comparison.sourcePicture).fileName(), KindName(comparison.sourcePicture),
                          SizeText(sourceSize, QStringLiteral(" \u00d7 ")));
  const double scale = compare::ThumbnailScale(sourceSize.width(), sourceSize.height(), comparison.thumbSize);
  if (sourceSize.isValid() && compare::Enlarges(scale)) {
    const std::string factor = compare::ScaleText(sourceSize.width(), sourceSize.height(), comparison.thumbSize);
    line += QStringLiteral(" \u00b7 ") + QString::fromUtf8(text::kEnlarged).arg(QString::fromStdString(factor));
  }
  return line;
}

// The height of one line of text in a label's font, as the label asks for it once it has one.
int LineHeight(const QLabel* label) {
  return label->fontMetrics()
      .boundingRect(QRect(0, 0, 4000, 400), Qt::TextSingleLine, QStringLiteral("Ag \u00b7 \u00d7 \u2014 |"))
      .height();
}

QToolButton* ToolButton(const QString& text, const QString& name, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setAccessibleName(name);
  button->setToolTip(WrappedText(tip));
  return button;
}

}  // namespace

QString CompareWindowTitle(const QString& sourcePicture, QSize sourceSize, int thumbSize, const QString& caption,
                           bool inMemory) {
  const QString size =
      inMemory ? QString::fromUtf8(text::kTitleSizeInMemory).arg(thumbSize) : QStringLiteral("%1 px").arg(thumbSize);
  return QStringLiteral("%1 \u2014 %2 \u2014 %3 \u2014 %4")
      .arg(QFileInfo(sourcePicture).fileName(), SizeText(sourceSize, QStringLiteral("\u00d7")), size, caption);
}

CompareWindow::CompareWindow(QWidget* parent, const QString& applicationCaption)
    : QWidget(parent, Qt::Window),
      applicationCaption_(applicationCaption),
      measure_(MeasureComparisonThumbnails),
      zoom_(new SharedZoom(this)),
      info_(new QLabel(this)),
      pictureNotes_(new QLabel(this)),
      note_(new QLabel(this)),
      verdict_(new QLabel(this)),
      zoomLevel_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      stretchedPane_(new ThumbnailPane(compare::Method::StretchDraw, zoom_, this)),
      smoothPane_(new ThumbnailPane(compare::Method::ScaleImage, zoom_, this)),
      flicker_(new FlickerPane(zoom_, this)),
      difference_(new DifferencePane(zoom_, this)),
      readOut_(new QLabel(this)),
      split_(new QSplitter(Qt::Vertical, this)),
      sweep_(new SweepPane(this)),
      noteLine_(new QWidget(this)) {
  StyleLines();
  const ToolRow toolRow = BuildToolRow();
  QGridLayout* panes = BuildPanes();
  LayOut(toolRow.layout, panes);
  ConnectSignals(toolRow);
  GivePanesOneSize(panes);
  SetUpKeys(toolRow);
  // Room for the largest thumbnail at 1:1 in every pane where the screen has it; the window's
  // placer fits it to the screen it opens on. Sizes as the style draws the controls.
  ensurePolished();
  setMinimumSize(minimumSizeHint());
  // With room for the sweep's chart as well, where the screen has it, so that opening the
  // chart leaves every picture whole. A split's size hint leaves out its handle.
  resize(
      (sizeHint() + QSize(0, split_->handleWidth() + sweep_->OpenedPreferredExtraHeight())).expandedTo(QSize(1000, 0)));
  ShowZoom();
}

QSize CompareWindow::minimumSizeHint() const {
  QSize size = QWidget::minimumSizeHint();
  // Room for the sweep's chart whether it is open or not, so that opening it takes its room
  // from the pictures and never grows the window.
  if (!sweep_->IsOpen()) size.rheight() += sweep_->OpenedExtraHeight();
  return size;
}

// The fonts and looks of the lines above and below the panes, and the progress bar's.
void CompareWindow::StyleLines() {
  setFont(FormFont(11, false));
  info_->setFont(FormFont(13, true));
  info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Of its height before there is a text, so that the window is sized for it from the start.
  info_->setMinimumHeight(LineHeight(info_));
  note_->setWordWrap(true);
  note_->setTextFormat(Qt::PlainText);
  note_->hide();
  // Its line is kept while there is no note, so that the panes do not move when one comes.
  noteLine_->setMinimumHeight(LineHeight(note_));
  pictureNotes_->setWordWrap(true);
  pictureNotes_->hide();
  verdict_->setFont(FormFont(12, true));
  // Its line is kept while there is no verdict yet, so that the panes do not move when one comes.
  // Two lines: the verdict names the reference and the margin, and wraps in a narrow window.
  verdict_->setMinimumHeight(2 * verdict_->fontMetrics().lineSpacing());
  verdict_->setWordWrap(true);
  verdict_->setToolTip(WrappedText(QString::fromUtf8(text::kFiguresToolTip)));
  progress_->setRange(0, 0);  // working, for an unknown time
  progress_->setTextVisible(false);
  progress_->setFixedWidth(160);
  progress_->setToolTip(QString::fromUtf8(text::kMeasuring));
  progress_->hide();
  readOut_->setFrameShape(QFrame::StyledPanel);
  readOut_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  readOut_->setText(PixelReadOut(std::nullopt, pictures_));
}

// The zoom buttons, the zoom level, the hint and the progress bar, left to right.
CompareWindow::ToolRow CompareWindow::BuildToolRow() {
  ToolRow row;
  row.zoomOut = ToolButton(QStringLiteral("\u2212"), QStringLiteral("Zoom out"),
                           QStringLiteral("Zoom out (\u2212, Ctrl+\u2212 or Ctrl+wheel)"), this);
  row.zoomIn = ToolButton(QStringLiteral("+"), QStringLiteral("Zoom in"),
                          QStringLiteral("Zoom in (+, Ctrl++ or Ctrl+wheel)"), this);
  row.fit = ToolButton(QString::fromUtf8(text::kFit), QStringLiteral("Fit"), QString::fromUtf8(text::kFitTip), this);
  row.oneToOne = ToolButton(QString::fromUtf8(text::kOneToOne), QStringLiteral("One to one"),
                            QStringLiteral("One device pixel per picture pixel (1)"), this);
  zoomLevel_->setMinimumWidth(
      fontMetrics().horizontalAdvance(QStringLiteral("32\u00d7") + QString::fromUtf8(text::kCropped)) + 4);
  zoomLevel_->setAlignment(Qt::AlignCenter);

  row.layout = new QHBoxLayout;
  row.layout->addWidget(row.zoomOut);
  row.layout->addWidget(zoomLevel_);
  row.layout->addWidget(row.zoomIn);
  row.layout->addWidget(row.fit);
  row.layout->addWidget(row.oneToOne);
  row.layout->addSpacing(12);
  row.layout->addWidget(new QLabel(QString::fromUtf8(text::kZoomHint), this));
  row.layout->addStretch(1);
  row.layout->addWidget(progress_);
  return row;
}

// Four panes of one size, so that they show the same region at the same zoom.
QGridLayout* CompareWindow::BuildPanes() {
  auto* panes = new QGridLayout;
  panes->setSpacing(8);
  panes->addWidget(stretchedPane_, 0, 0);
  panes->addWidget(smoothPane_, 0, 1);
  panes->addWidget(flicker_, 1, 0);
  panes->addWidget(difference_, 1, 1);
  for (int i = 0; i < 2; ++i) {
    panes->setColumnStretch(i, 1);
    panes->setRowStretch(i, 1);
  }
  return panes;
}

// The lines, the tool row, then the pictures with their read-out and the sweep, top to
// bottom. The pictures and the sweep share the window's height: opening the sweep takes its
// room from the pictures, and the split between them can be dragged.
void CompareWindow::LayOut(QHBoxLayout* tools, QGridLayout* panes) {
  constexpr int kSpacing = 6;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(kSpacing);
  // The lines of text above the tools closer together than the rest: they read as one
  // paragraph, and the window keeps its minimum height low enough to fit under the main
  // window's button on a small screen with the verdict's second line.
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  lines->addWidget(info_);
  lines->addWidget(pictureNotes_);
  auto* noteLayout = new QVBoxLayout(noteLine_);
  noteLayout->setContentsMargins(0, 0, 0, 0);
  noteLayout->addWidget(note_);
  lines->addWidget(noteLine_);
  lines->addWidget(verdict_);
  layout->addLayout(lines);
  layout->addLayout(tools);
  auto* pictures = new QWidget(split_);
  auto* picturesLayout = new QVBoxLayout(pictures);
  picturesLayout->setContentsMargins(0, 0, 0, 0);
  picturesLayout->setSpacing(kSpacing);
  picturesLayout->addLayout(panes, 1);
  picturesLayout->addWidget(readOut_);
  split_->addWidget(pictures);
  split_->addWidget(sweep_);
  split_->setChildrenCollapsible(false);
  split_->setStretchFactor(0, 1);
  split_->setStretchFactor(1, 0);
  split_->handle(1)->setEnabled(false);
  layout->addWidget(split_, 1);
}

void CompareWindow::ShareWithSweep(bool open) {
  split_->handle(1)->setEnabled(open);
  // Once the pane's new contents are laid out: the split gives the sweep the height it asks
  // for as far as the pictures keep theirs, and at least its smallest; the window keeps its
  // size.
  QTimer::singleShot(0, this, [this] {
    const QList<int> sizes = split_->sizes();
    if (sizes.size() != 2) return;
    const int total = sizes[0] + sizes[1];
    const QWidget* pictures = split_->widget(0);
    const int smallest = sweep_->minimumSizeHint().height();
    const int most = std::max(smallest, total - pictures->minimumSizeHint().height());
    const int sweep = std::clamp(total - pictures->sizeHint().height(), smallest,
                                 std::clamp(sweep_->sizeHint().height(), smallest, most));
    split_->setSizes({total - sweep, sweep});
  });
}

void CompareWindow::ConnectSignals(const ToolRow& toolRow) {
  connect(toolRow.zoomOut, &QToolButton::clicked, zoom_, qOverload<>(&SharedZoom::ZoomOut));
  connect(toolRow.zoomIn, &QToolButton::clicked, zoom_, qOverload<>(&SharedZoom::ZoomIn));
  connect(toolRow.fit, &QToolButton::clicked, zoom_, &SharedZoom::Fit);
  connect(toolRow.oneToOne, &QToolButton::clicked, zoom_, [this] { zoom_->SetZoom(1); });
  connect(zoom_, &SharedZoom::Changed, this, &CompareWindow::ShowZoom);
  sweep_->OnSizeChosen([this](int size) {
    if (filesComparison_ && size == filesComparison_->thumbSize) return BackToFiles();
    ShowSizeInMemory(size);
  });
  connect(note_, &QLabel::linkActivated, this, &CompareWindow::BackToFiles);
  for (ThumbnailPane* pane : {stretchedPane_, smoothPane_}) {
    connect(pane->ReferenceChoice(), &QCheckBox::toggled, this,
            [this, pane](bool shown) { FollowReferenceChoice(pane, shown); });
  }
  connect(sweep_->OpenButton(), &QToolButton::toggled, this, &CompareWindow::ShareWithSweep);
  for (PictureView* view : {stretchedPane_->View(), smoothPane_->View(), flicker_->View(), difference_->View()}) {
    connect(view, &PictureView::PointerMoved, this, &CompareWindow::ShowReadOut);
    connect(view, &PictureView::FlickerHeld, flicker_, &FlickerPane::Hold);
    connect(view, &PictureView::PixelStepped, this, &CompareWindow::StepReadOut);
  }
}

// Columns and rows of one size and one header height for all panes, so that their
// pictures are of one size.
void CompareWindow::GivePanesOneSize(QGridLayout* panes) {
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
  // The panes tell the grid now, not when the event loop next turns: the window's first size
  // is worked out before that.
  for (QWidget* pane : std::initializer_list<QWidget*>{stretchedPane_, smoothPane_, flicker_, difference_}) {
    pane->updateGeometry();
  }
}

// Tab order in reading order, and the keys that act on the pictures.
void CompareWindow::SetUpKeys(const ToolRow& toolRow) {
  SetUpCompareKeys(this,
                   {toolRow.zoomOut, toolRow.zoomIn, toolRow.fit, toolRow.oneToOne, stretchedPane_->ReferenceChoice(),
                    stretchedPane_->View(), smoothPane_->ReferenceChoice(), smoothPane_->View(), flicker_->PairChoice(),
                    flicker_->View(), difference_->ThresholdChoice(), difference_->View(), sweep_->OpenButton(),
                    sweep_->PsnrChoice(), sweep_->Chart()},
                   zoom_, flicker_);
  // The keys act on the pictures: the flicker pane has the focus from the start.
  flicker_->View()->setFocus();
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
  filesComparison_ = comparison;
  files_ = files;
  sizeInMemory_ = 0;
  const QSize sourceSize = files.sourceSize;
  setWindowTitle(CompareWindowTitle(comparison.sourcePicture, sourceSize, comparison.thumbSize, applicationCaption_));
  info_->setText(InfoLineText(comparison, sourceSize));
  verdict_->clear();

  ReadPictureNotes(comparison.sourcePicture);

  // The thumbnails as their files hold them, like the main window's views.
  const QImage stretched = files.stretched, smooth = files.smooth;
  note_->setTextFormat(Qt::PlainText);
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
  const bool keepSweep = std::exchange(keepSweep_, false);
  if (!keepSweep) {
    sourcePath_.clear();
    sweep_->Clear();
  }
  makingSize_ = sweepSize_ = 0;
  if (stretched.isNull() || smooth.isNull()) {
    measuring_ = false;
    progress_->hide();
    for (ThumbnailPane* pane : {stretchedPane_, smoothPane_}) pane->SetFiguresText({});
    return;
  }
  sourcePath_ = QFile::encodeName(comparison.sourcePicture).toStdString();
  // The sweep starts once the figures of the files are known: they come first.
  if (keepSweep) {
    sweep_->MarkSize(comparison.thumbSize);
  } else {
    sweepSize_ = comparison.thumbSize;
  }
  if (figures_ && figuresKey_ == shownKey_) {
    measuring_ = false;
    ShowFigures(*figures_);  // the same comparison again: its figures are known
  } else {
    RequestFigures({comparison, shownKey_});
  }
}

void CompareWindow::ReadPictureNotes(const QString& sourcePicture) {
  pictureNotes_->hide();
  // The whole of a large GIF may be read to count its frames: not on the interface thread.
  RunOffThread(
      this, [path = QFile::encodeName(sourcePicture).toStdString()] { return graphics::ReadPictureNotesFile(path); },
      [this, key = shownKey_](const graphics::PictureNotes& notes) {
        if (key != shownKey_) return;  // a newer comparison is shown by now
        const QString text = PictureNotesText(notes);
        pictureNotes_->setText(text);
        pictureNotes_->setVisible(!text.isEmpty());
      });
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
  if (sweepSize_ != 0) sweep_->SetSource(sourcePath_, std::exchange(sweepSize_, 0));
  if (!outcome.report) {
    const QString text = QString::fromUtf8(text::kFiguresFailed).arg(QString::fromStdString(outcome.error));
    for (ThumbnailPane* pane : {stretchedPane_, smoothPane_}) pane->SetFiguresText(text);
    return;
  }
  const compare::QualityReport& report = *outcome.report;
  stretchedPane_->SetFigures(report.stretched.psnr, report.stretched.ssim);
  smoothPane_->SetFigures(report.smooth.psnr, report.smooth.ssim);
  verdict_->setText(VerdictText(report));
  const QImage stretchedReference = ToQImage(report.stretched.reference);
  const QImage smoothReference = ToQImage(report.smooth.reference);
  stretchedPane_->SetReference(stretchedReference);
  smoothPane_->SetReference(smoothReference);
  flicker_->SetReferences(stretchedReference, smoothReference);
  difference_->SetReferences(report.stretched.reference, report.smooth.reference);
  if (report.sourceHasTransparency) {
    QString text = QString::fromUtf8(text::kTransparentSource)
                       .arg(QString::fromStdString(compare::DescribeFlattening(report.flattenings.smooth)),
                            QString::fromStdString(compare::DescribeFlattening(report.flattenings.stretched)));
    if (report.smoothSeen && report.stretchedSeen) {
      text += QStringLiteral("\n") + QString::fromUtf8(text::kSeenOnPage)
                                         .arg(QString::fromStdString(compare::DescribePage(compare::kWhitePage)),
                                              FiguresText(report.smoothSeen->psnr, report.smoothSeen->ssim),
                                              FiguresText(report.stretchedSeen->psnr, report.stretchedSeen->ssim));
    }
    note_->setText(text);
    note_->show();
  }
  pictures_.stretchedReference = stretchedReference;
  pictures_.smoothReference = smoothReference;
  pictures_.referencesDiffer = report.sourceHasTransparency || stretchedReference.size() != smoothReference.size();
  ShowReadOut(pointer_);
}

void CompareWindow::ShowSizeInMemory(int thumbSize) {
  if (sourcePath_.empty()) return;
  makingSize_ = thumbSize;
  ShowFiguresPending();
  RunOffThread(
      this,
      [source = sourcePath_, thumbSize] {
        FiguresOutcome outcome;
        try {
          outcome.report = compare::MeasureSize(source, thumbSize);
        } catch (const std::exception& error) {
          outcome.error = error.what();
        }
        return outcome;
      },
      [this, thumbSize, source = sourcePath_](const FiguresOutcome& outcome) {
        if (makingSize_ != thumbSize || source != sourcePath_) return;  // a newer click or comparison
        makingSize_ = 0;
        measuring_ = false;
        progress_->hide();
        if (outcome.report) {
          ShowMadeInMemory(thumbSize, *outcome.report);
        } else {
          ShowFigures(outcome);
        }
      });
}

// The panes as ShowComparison fills them, from thumbnails that have no file.
void CompareWindow::ShowMadeInMemory(int thumbSize, const compare::QualityReport& report) {
  shownKey_ = QStringLiteral("in memory\n%1").arg(thumbSize);  // the files' figures no longer apply
  sizeInMemory_ = thumbSize;
  if (filesComparison_ && files_) {
    setWindowTitle(
        CompareWindowTitle(filesComparison_->sourcePicture, files_->sourceSize, thumbSize, applicationCaption_, true));
  }
  const QImage stretched = ToQImage(report.stretched.thumbnail), smooth = ToQImage(report.smooth.thumbnail);
  stretchedPane_->SetThumbnail(stretched, -1);
  smoothPane_->SetThumbnail(smooth, -1);
  flicker_->SetThumbnails(stretched, smooth);
  difference_->SetThumbnails(report.stretched.thumbnail, report.smooth.thumbnail);
  zoom_->SetPictureSize(std::max(stretched.width(), smooth.width()), std::max(stretched.height(), smooth.height()));
  pictures_ = {stretched, smooth, {}, {}, false};
  note_->setTextFormat(Qt::PlainText);
  note_->hide();
  ShowFigures(FiguresOutcome{report, {}});
  // The way back to the files, as a link in the note: one click, or the keys it names.
  QString inMemory = QString::fromUtf8(text::kInMemory).arg(thumbSize).toHtmlEscaped();
  if (filesComparison_) {
    inMemory += QStringLiteral(" <a href=\"files\">%1</a> (%2)")
                    .arg(QString::fromUtf8(text::kBackToFiles).arg(filesComparison_->thumbSize),
                         QString::fromUtf8(text::kBackToFilesKeys));
  }
  const QString other = note_->isHidden() ? QString() : note_->text();
  note_->setTextFormat(Qt::RichText);
  note_->setText(other.isEmpty() ? inMemory : inMemory + QStringLiteral("<br>") + other.toHtmlEscaped());
  note_->show();
  sweep_->MarkSize(thumbSize);
}

void CompareWindow::BackToFiles() {
  if (sizeInMemory_ == 0 && makingSize_ == 0) return;
  if (!filesComparison_ || !files_) return;
  makingSize_ = 0;  // a size still being made is no longer wanted
  measuring_ = false;
  progress_->hide();
  keepSweep_ = true;
  const Comparison comparison = *filesComparison_;
  const ComparisonFiles files = *files_;
  ShowFiles(comparison, files);
}

void CompareWindow::FollowReferenceChoice(ThumbnailPane* pane, bool shown) {
  using Sides = DifferencePane::Sides;
  const auto own = [this](ThumbnailPane* p) {
    return p == stretchedPane_ ? Sides::StretchDrawAndReference : Sides::ScaleImageAndReference;
  };
  if (shown) return difference_->Compare(own(pane));
  // Back to the other pane's reference while that pane still shows it, else to the thumbnails.
  ThumbnailPane* other = pane == stretchedPane_ ? smoothPane_ : stretchedPane_;
  difference_->Compare(other->ReferenceChoice()->isChecked() ? own(other) : Sides::StretchDrawAndScaleImage);
}

void CompareWindow::ShowReadOut(std::optional<PixelPoint> pixel) {
  pointer_ = pixel;
  readOut_->setText(PixelReadOut(pixel, pictures_));
}

void CompareWindow::StepReadOut(int dx, int dy) {
  const std::optional<PixelPoint> pixel = StepPixel(pointer_, dx, dy, zoom_->Geometry());
  if (!pixel) return;
  // The pixel read out stays in sight.
  const PixelPoint pan = PanToShow(*pixel, zoom_->Geometry());
  if (pan.x != 0 || pan.y != 0) zoom_->PanBy(pan.x, pan.y);
  ShowReadOut(pixel);
}

void CompareWindow::ShowZoom() {
  const ZoomGeometry& geometry = zoom_->Geometry();
  QString level = QString::number(geometry.Zoom()) + QStringLiteral("\u00d7");
  // "fit" only while the whole thumbnail shows; on a pane too small even at 1:1 it is cut.
  if (geometry.Fitting()) level += QString::fromUtf8(geometry.ShowsWholePicture() ? text::kFitted : text::kCropped);
  zoomLevel_->setText(level);
}

void CompareWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  const bool back = (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) ||
                    (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
  if (back && (sizeInMemory_ != 0 || makingSize_ != 0)) {
    BackToFiles();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace velmora::app
