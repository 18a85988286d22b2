// The comparison window: the two thumbnails of the last comparison magnified side by side in
// step, a pane that flickers between them, a map of where they differ, the colour under the
// pointer in each, and each thumbnail's PSNR and SSIM against a careful reference.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "compare/thumbnail_quality.h"
#include "comparison.h"
#include "pixel_read_out.h"
#include "zoom_geometry.h"

class QLabel;
class QProgressBar;

namespace velmora::app {

struct ComparisonFiles;
class DifferencePane;
class FlickerPane;
class SharedZoom;
class ThumbnailPane;

class CompareWindow : public QWidget {
 public:
  // (source, smooth thumbnail, stretched thumbnail) to the figures; MeasureThumbnails
  // unless a test puts a stand-in in its place. Runs off the interface thread.
  using QualityMeasure = std::function<compare::QualityReport(
      const std::string& sourcePath, const std::string& smoothPath, const std::string& stretchedPath)>;

  // A window of its own, owned by parent (the main window); applicationCaption ends its title.
  CompareWindow(QWidget* parent, const QString& applicationCaption);

  // Shows a comparison: its files are read and the figures worked out off the interface
  // thread, and shown as they come. A newer comparison replaces one still read or measured.
  void ShowComparison(const Comparison& comparison);
  void ReplaceQualityMeasure(QualityMeasure measure) { measure_ = std::move(measure); }

  // True while the files of the comparison asked for are read or its figures worked out.
  bool MeasuringFigures() const { return readingFiles_ || measuring_; }

  SharedZoom* Zoom() const { return zoom_; }
  ThumbnailPane* StretchedPane() const { return stretchedPane_; }
  ThumbnailPane* SmoothPane() const { return smoothPane_; }
  FlickerPane* Flicker() const { return flicker_; }
  DifferencePane* Difference() const { return difference_; }
  const QLabel* InfoLine() const { return info_; }
  const QLabel* Note() const { return note_; }
  const QLabel* ReadOut() const { return readOut_; }
  const QProgressBar* Progress() const { return progress_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The result of one measurement as it comes back from the pool.
  struct FiguresOutcome {
    std::optional<compare::QualityReport> report;
    std::string error;
  };
  // A comparison whose figures are asked for, with the key of its files.
  struct Measurement {
    Comparison comparison;
    QString key;
  };

  // Figures are worked out one comparison at a time (a 24-megapixel source takes seconds and
  // much memory); a newer request waits, replacing any older one still waiting.
  void ShowFiles(const Comparison& comparison, const ComparisonFiles& files);
  void RequestFigures(const Measurement& measurement);
  void StartMeasuring(const Measurement& measurement);
  void ShowFigures(const FiguresOutcome& outcome);
  void ShowFiguresPending();
  void ShowReadOut(std::optional<PixelPoint> pixel);
  void ShowZoom();

  QString applicationCaption_;
  QualityMeasure measure_;
  // The key of the comparison shown: its paths, size, and its files' sizes and times, so that
  // showing the same comparison again reuses its figures and rewritten files do not.
  QString shownKey_;
  bool measuring_ = false;
  int filesRequest_ = 0;  // the last ShowComparison; files read for an earlier one are dropped
  bool readingFiles_ = false;
  bool running_ = false;
  std::optional<Measurement> waiting_;
  QString figuresKey_;
  std::optional<FiguresOutcome> figures_;
  ReadOutPictures pictures_;
  std::optional<PixelPoint> pointer_;

  SharedZoom* zoom_;
  QLabel* info_;
  QLabel* note_;
  QLabel* zoomLevel_;
  QProgressBar* progress_;
  ThumbnailPane* stretchedPane_;
  ThumbnailPane* smoothPane_;
  FlickerPane* flicker_;
  DifferencePane* difference_;
  QLabel* readOut_;
};

// "<file name> — <W>×<H> — <size> px — <caption>"; an unknown picture size reads "?×?".
QString CompareWindowTitle(const QString& sourcePicture, QSize sourceSize, int thumbSize, const QString& caption);

}  // namespace velmora::app
